#!/usr/bin/env python3
"""The build's critical path: the longest chain of build steps that must run
one after another, timed from the last build's own log (.ninja_log). With
unlimited cores a build takes at least this long. Meaningful after a clean
build without ccache, when every step ran and was timed.
  python3 scripts/critical-path.py [BUILD_DIR]"""
import os, re, sys
build = sys.argv[1] if len(sys.argv) > 1 else 'build'

def tokens(s):
    out, cur, i = [], '', 0
    while i < len(s):
        c = s[i]
        if c == '$' and i + 1 < len(s):
            cur += s[i + 1]; i += 2; continue
        if c == ' ':
            if cur: out.append(cur)
            cur = ''
        else:
            cur += c
        i += 1
    if cur: out.append(cur)
    return out

def edges(path):
    text = open(path).read().replace('$\n', '')
    for line in text.split('\n'):
        if line.startswith('include ') or line.startswith('subninja '):
            yield from edges(os.path.join(build, line.split(' ', 1)[1]))
        if not line.startswith('build '):
            continue
        m = re.match(r'build ((?:[^:$]|\$.)*):\s*(\S+)\s*(.*)', line)
        if not m: continue
        outs = [o for o in tokens(m.group(1)) if o != '|']
        ins = [i for i in tokens(m.group(3)) if i not in ('|', '||', '|@')]
        yield outs, m.group(2), ins

ms = {}
for line in open(os.path.join(build, '.ninja_log')):
    if line.startswith('#'): continue
    start, end, _, out, _ = line.rstrip('\n').split('\t')
    ms[out] = int(end) - int(start)
producer = {}
for outs, rule, ins in edges(os.path.join(build, 'build.ninja')):
    e = (tuple(outs), rule, tuple(ins))
    for o in outs: producer[o] = e
finish, memo_via = {}, {}
sys.setrecursionlimit(100000)
def done(node):
    if node in finish: return finish[node]
    e = producer.get(node)
    if e is None:
        finish[node] = 0; return 0
    finish[node] = 0  # breaks a cycle, should the graph have one
    best, via = 0, None
    for i in e[2]:
        t = done(i)
        if t > best: best, via = t, i
    own = 0 if e[1] == 'phony' else max(ms.get(o, 0) for o in e[0])
    for o in e[0]:
        finish[o] = best + own; memo_via[o] = (via, own)
    return best + own
end = max(producer, key=done)
chain, n = [], end
while n:
    via, own = memo_via.get(n, (None, 0))
    if own: chain.append((n, own))
    n = via
print('critical path: %.1f s over %d steps' % (finish[end] / 1000.0, len(chain)))
for n, own in reversed(chain):
    print('  %7.1f s  %s' % (own / 1000.0, n))
