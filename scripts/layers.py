#!/usr/bin/env python3
"""Draws the house's layering from the build's own target graph.

Asks CMake for its target graph (cmake --graphviz) and for where each target
is made (target-folders.txt of the configure), keeps the libraries, modules and programs of the
product (not tests, benchmarks, fuzz targets or tools), puts each on its
floor (scripts/floors.py) and writes docs/layers.dot (every link) and
docs/layers.svg (the floors). The graph comes from a configure of its own in
a scratch folder, so a build in progress is never touched.
Prints every link that runs up a floor; exits 1 if there is one, or, with
--check, if the committed docs/layers.dot is not today's graph.
  python3 scripts/layers.py [--check]"""
import os, re, subprocess, sys, tempfile
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from floors import floor, floor_name

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHECK = '--check' in sys.argv
LEFT_OUT = re.compile(r'^(tests|fuzz|bench|tools)(/|$)')

with tempfile.TemporaryDirectory() as build:
    dot = os.path.join(build, 'targets.dot')
    subprocess.run(['cmake', '-S', ROOT, '-B', build, '-G', 'Ninja', '-DVELMORA_BENCH=OFF', '-DVELMORA_TESTS=OFF',
                    '--graphviz=' + dot], check=True, stdout=subprocess.DEVNULL)
    graph = open(dot).read()
    # Where each target is made, as the configure wrote it down.
    home = {}
    for line in open(os.path.join(build, 'target-folders.txt')):
        name, where = line.rstrip('\n').split('\t')
        home[name] = where + '/' if where else ''

nodes = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', graph))
links = re.findall(r'"(node\d+)" -> "(node\d+)"', graph)
kept = {}
for node, name in nodes.items():
    where = home.get(name)
    # Test plug-ins and the private headers only tests see are not the product.
    if where is None or LEFT_OUT.match(where) or 'Test' in name or name.endswith('_private'):
        continue
    # A target named for its folder's own file (app/main.cpp's Velmora) sits with that file.
    f = floor(where + 'main.cpp') if where == 'app/' else floor(where)
    if f is not None:
        kept[node] = (name, f)
arrows = sorted({(kept[a][0], kept[b][0]) for a, b in links if a in kept and b in kept and a != b})
floor_of = {name: f for name, f in kept.values()}
up = [(a, b) for a, b in arrows if floor_of[b] > floor_of[a]]

# The whole target graph in text, and a picture of the floors: each floor one
# box naming its targets, each arrow the number of links between two floors.
full = ['// Made by scripts/layers.py from the build\'s target graph; do not edit.', 'digraph targets {']
full += ['  "%s" -> "%s";' % ab for ab in arrows] + ['}']
floors = sorted(set(floor_of.values()))
pic = ['digraph layers {', '  rankdir=TB; node [shape=box, style=rounded, fontname="sans", fontsize=11];']
for f in floors:
    names = sorted((n for n, k in floor_of.items() if k == f), key=str.lower)
    rows = [', '.join(names[i:i + 6]) for i in range(0, len(names), 6)]
    pic.append('  f%d [label="%s\\n\\n%s"];' % (f, floor_name(f).upper(), '\\n'.join(rows)))
between = {}
for a, b in arrows:
    key = (floor_of[a], floor_of[b])
    if key[0] != key[1]:
        between[key] = between.get(key, 0) + 1
for (a, b), n in sorted(between.items()):
    pic.append('  f%d -> f%d [label="%d"%s];' % (a, b, n, ', color=red, fontcolor=red, constraint=false' if b > a else ''))
# Floors stand in their order, top first, whatever links there are.
pic += ['  f%d -> f%d [style=invis];' % (b, a) for a, b in zip(floors, floors[1:])]
pic.append('}')
text = '\n'.join(full) + '\n'
committed = os.path.join(ROOT, 'docs', 'layers.dot')
if CHECK:
    if not os.path.exists(committed) or open(committed).read() != text:
        print('docs/layers.dot is not the build\'s target graph: run `make layers` and commit docs/')
        sys.exit(1)
else:
    open(committed, 'w').write(text)
if not CHECK:
    subprocess.run(['dot', '-Tsvg', '-o', os.path.join(ROOT, 'docs', 'layers.svg')], input='\n'.join(pic).encode(), check=True)
print('%d targets on %d floors, %d links; %d run up a floor' % (len(floor_of), len(set(floor_of.values())), len(arrows), len(up)))
for a, b in up:
    print('  %s (%s) -> %s (%s)' % (a, floor_name(floor_of[a]), b, floor_name(floor_of[b])))
sys.exit(1 if up else 0)
