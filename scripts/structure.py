#!/usr/bin/env python3
"""Include structure of the tree, from the sources' own #include lines.

Prints the largest include circle (a header and its source count as one
unit), the folders that include each other round in a circle, and the
includes that run from a lower floor of the house to a higher one.
  python3 scripts/structure.py [ROOT] [-v]   (-v: every folder's arrows)"""
import os, re, sys, collections
from floors import floor
_args = [a for a in sys.argv[1:] if not a.startswith('-')]
ROOT = os.path.abspath(_args[0] if _args else '.')
TOPS = ['app', 'engine', 'platform', 'plugins', 'codecs', 'libs', 'launcher', 'tools', 'interfaces']
SKIP = re.compile(r'(^|/)(tests?|fuzz|bench|build[^/]*)(/|$)')
INC = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
files = []
for top in TOPS:
    for d, dirs, fs in os.walk(os.path.join(ROOT, top)):
        rel = os.path.relpath(d, ROOT)
        if SKIP.search(rel):
            dirs[:] = []
            continue
        files += [os.path.join(rel, f) for f in fs if f.endswith(('.h', '.hpp', '.cpp', '.cc', '.c'))]
by_suffix = collections.defaultdict(list)
for f in files:
    parts = f.split('/')
    for i in range(len(parts)):
        by_suffix['/'.join(parts[i:])].append(f)
def resolve(src, inc):
    near = os.path.normpath(os.path.join(os.path.dirname(src), inc))
    if near in by_suffix and near in files:
        return near
    c = by_suffix.get(inc, [])
    if len(c) > 1:  # prefer the same top folder
        same = [x for x in c if x.split('/')[0] == src.split('/')[0]]
        c = same or c
    return c[0] if c else None
edges = collections.defaultdict(set)
for f in files:
    with open(os.path.join(ROOT, f), errors='replace') as fh:
        for inc in INC.findall(fh.read()):
            t = resolve(f, inc)
            if t and t != f:
                edges[f].add(t)
# A header and its source are one unit for circles: x.cpp includes x.h.
def unit(f): return os.path.splitext(f)[0]
def sccs(nodes, adj):
    index, low, stack, on, out, n = {}, {}, [], set(), [], [0]
    sys.setrecursionlimit(100000)
    def visit(v):
        index[v] = low[v] = n[0]; n[0] += 1; stack.append(v); on.add(v)
        for w in adj.get(v, ()):
            if w not in index: visit(w); low[v] = min(low[v], low[w])
            elif w in on: low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop(); on.discard(w); comp.append(w)
                if w == v: break
            out.append(comp)
    for v in nodes:
        if v not in index: visit(v)
    return out
uadj = collections.defaultdict(set)
for f, ts in edges.items():
    for t in ts:
        if unit(f) != unit(t): uadj[unit(f)].add(unit(t))
units = {unit(f) for f in files}
comps = sorted(sccs(units, uadj), key=len, reverse=True)
def nfiles(comp): return sum(1 for f in files if unit(f) in set(comp))
big = comps[0]
print('largest include circle: %d files (%d units)' % (nfiles(big), len(big)))
for c in comps[1:4]:
    if len(c) > 1: print('  next: %d files, e.g. %s' % (nfiles(c), sorted(c)[0]))
def folder(f):
    p = f.split('/')
    if p[0] == 'app' and len(p) > 2:
        # A folder below that is a library of its own (app/panels/qml) counts apart.
        if len(p) > 3 and os.path.exists(os.path.join(ROOT, 'app', p[1], p[2], 'CMakeLists.txt')):
            return 'app/%s/%s' % (p[1], p[2])
        return 'app/' + p[1]
    if p[0] in ('plugins', 'libs', 'platform', 'engine', 'codecs') and len(p) > 2: return p[0] + '/' + p[1]
    return p[0]
fadj = collections.defaultdict(collections.Counter)
for f, ts in edges.items():
    for t in ts:
        a, b = folder(f), folder(t)
        if a != b: fadj[a][b] += 1
fcomps = [c for c in sccs(sorted({folder(f) for f in files}), fadj) if len(c) > 1]
for c in fcomps:
    print('folder circle (%d): %s' % (len(c), ' '.join(sorted(c))))
back = collections.Counter()
for f, ts in edges.items():
    for t in ts:
        a, b = floor(f), floor(t)
        if a is not None and b is not None and b > a:
            back[(folder(f), folder(t))] += 1
print('includes that run up a floor: %d' % sum(back.values()))
for (a, b), n in sorted(back.items()):
    print('  %s -> %s (%d)' % (a, b, n))
if '-v' in sys.argv:
    for a in sorted(fadj):
        print(a, '->', ', '.join('%s(%d)' % kv for kv in sorted(fadj[a].items())))
