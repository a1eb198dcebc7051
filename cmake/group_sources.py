#!/usr/bin/env python3
"""Groups each target's sources into a few larger translation units.

Each source parses the same Qt and GoogleTest headers and instantiates the
same templates; compiling several sources as one object pays that once.
Usage (once per configure, for every target of the tree):

    group_sources.py <ctags> <jobs> <result>

<jobs> has a block per target: a line "T <target>", then "O <out-dir>",
"S <group-size>", a line "C <source>" per candidate source and "L <header>"
per header the target lists itself. For each target the script writes
<out-dir>/group<N>.cpp, each including up to <group-size> sources by paths
relative to <out-dir> (so that a clone of the tree in another folder writes
the same files and ccache hits), and <result> gets a CMake line setting
VELMORA_GROUPED_<target> to the target's new source list (group files and
sources left alone). One run for the whole tree: starting the interpreter
and ctags once per target was most of a configure.

Sources are grouped in order, first fit, so that no two sources of one group
define the same name at file scope (anonymous namespace, static or not) or
use a macro another of them defines, and all of a group's sources have the
same file-scope using-directives. Sources that Qt's moc must see
(Q_OBJECT, an included .moc, a header of the same name with Q_OBJECT that
is not among the target's own headers) stay alone, and so does a source
that defines a macro before one of its includes (a switch for a header,
which another source of the group may have read without it). A group file
is rewritten only when its text changes, so regrouping recompiles only the
groups that changed.
"""

import json
import os
import re
import subprocess
import sys

# Names the test frameworks' macros leave to ctags as "functions".
FRAMEWORK_MACROS = {
    "TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P", "TYPED_TEST_SUITE", "TYPED_TEST_SUITE_P",
    "REGISTER_TYPED_TEST_SUITE_P", "INSTANTIATE_TEST_SUITE_P", "INSTANTIATE_TYPED_TEST_SUITE_P",
    "INSTANTIATE_TEST_CASE_P", "TYPED_TEST_CASE", "GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST",
    "MOCK_METHOD", "Q_DECLARE_METATYPE", "Q_DECLARE_FLAGS", "Q_DECLARE_OPERATORS_FOR_FLAGS",
    "QTEST_MAIN", "QTEST_GUILESS_MAIN", "QTEST_APPLESS_MAIN", "QUICK_TEST_MAIN", "QUICK_TEST_MAIN_WITH_SETUP",
}
DEFINING_KINDS = {"function", "class", "struct", "union", "enum", "variable", "typedef", "alias", "macro",
                  "enumerator", "namespace"}
USING_NAMESPACE_RE = re.compile(r"^using\s+namespace\s+([\w:]+)\s*;", re.M)
DEFINE_BEFORE_INCLUDE_RE = re.compile(r"^\s*#\s*define\b.*?^\s*#\s*include\b", re.M | re.S)
MOC_RE = re.compile(r"\bQ_(OBJECT|GADGET)\b|#\s*include\s*[\"<][^\">]*\.moc[\">]")
WORD_RE = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def file_scope_names(ctags, paths):
    """Per source: the names it defines outside any class or function, and its macros."""
    out = subprocess.run([ctags, "--output-format=json", "--fields=+sK", "--kinds-c++=+l-l", "--language-force=C++",
                          "-f", "-"] + paths, check=True, capture_output=True, text=True).stdout
    tags = [json.loads(line) for line in out.splitlines() if line.startswith("{")]
    namespaces = set()
    for t in tags:
        if t.get("kind") == "namespace":
            parent = t.get("scope")
            namespaces.add((t["path"], (parent + "::" if parent else "") + t["name"]))
    result = {p: (set(), set()) for p in paths}
    for t in tags:
        kind, name, path = t.get("kind"), t["name"], t["path"]
        if path not in result or kind not in DEFINING_KINDS or kind == "namespace" or name in FRAMEWORK_MACROS:
            continue
        names, macros = result[path]
        if kind == "macro":
            macros.add(name)
            continue
        scope = t.get("scope")
        # At file scope, or only inside namespaces (named or anonymous);
        # enumerators of an unscoped enum there land in that scope too.
        if scope and not (t.get("scopeKind") == "namespace" and (path, scope) in namespaces):
            if not (kind == "enumerator" and t.get("scopeKind") == "enum" and "::" not in scope):
                continue
        names.add(_strip_anon(scope) + "::" + name if scope else name)
    return result


def _header_needs_moc(src, listed):
    """Qt's moc finds a header with the source's name only beside a listed source
    (a header the target lists itself is found anyway)."""
    for ext in (".h", ".hpp"):
        header = os.path.splitext(src)[0] + ext
        if os.path.exists(header) and os.path.realpath(header) not in listed:
            with open(header, encoding="utf-8", errors="replace") as f:
                if MOC_RE.search(f.read()):
                    return True
    return False


def _strip_anon(scope):
    return "::".join(p for p in scope.split("::") if not p.startswith("__anon"))


def read_jobs(path):
    jobs = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            key, value = line[0], line[2:]
            if key == "T":
                jobs.append({"target": value, "out": None, "size": 1, "sources": [], "listed": set()})
            elif key == "O":
                jobs[-1]["out"] = value
            elif key == "S":
                jobs[-1]["size"] = int(value)
            elif key == "C":
                jobs[-1]["sources"].append(value)
            elif key == "L":
                jobs[-1]["listed"].add(os.path.realpath(value))
    return jobs


def classify(sources, size, listed, texts):
    alone, candidates = [], []
    for src in sources:
        text = texts[src]
        if (size < 2 or MOC_RE.search(text) or _header_needs_moc(src, listed)
                or DEFINE_BEFORE_INCLUDE_RE.search(text)):
            alone.append(src)
        else:
            candidates.append((src, set(WORD_RE.findall(text)), set(USING_NAMESPACE_RE.findall(text))))
    return alone, candidates


def group_target(out_dir, size, alone, candidates, defined):
    # A file-scope using-directive stays in force for the sources after it in
    # its group, and it brings its namespace's names beside every global name
    # the group's earlier sources included (zlib's Byte beside confxml::Byte
    # made Byte ambiguous): a source joins only a group whose sources have
    # the same directives, so that what its names find does not change.
    groups = []  # each: [members, names, macros, words, using-directives]
    for src, words, using in candidates:
        names, macros = defined[src]
        for g in groups:
            if len(g[0]) >= size or g[4] != using or g[1] & names or g[2] & words or macros & g[3]:
                continue
            g[0].append(src)
            g[1] |= names
            g[2] |= macros
            g[3] |= words
            g[4] |= using
            break
        else:
            groups.append([[src], set(names), set(macros), set(words), set(using)])

    os.makedirs(out_dir, exist_ok=True)
    result = []
    wanted = set()
    for i, g in enumerate(groups):
        if len(g[0]) == 1:
            alone.append(g[0][0])
            continue
        path = os.path.join(out_dir, "group%d.cpp" % i)
        lines = ["// Generated at configure time by cmake/group_sources.py: several",
                 "// sources compiled as one object.", "",
                 "// GCC takes the included sources for headers, where a type with a base",
                 "// in an anonymous namespace is worth a warning; in a source it is not.",
                 "#if defined(__GNUC__) && !defined(__clang__)",
                 '#pragma GCC diagnostic ignored "-Wsubobject-linkage"',
                 "#endif", ""]
        lines += ['#include "%s"' % os.path.relpath(src, out_dir) for src in g[0]]
        text = "\n".join(lines) + "\n"
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        wanted.add(os.path.basename(path))
        result.append(path)
    for stale in os.listdir(out_dir):
        if stale.endswith(".cpp") and stale not in wanted:
            os.remove(os.path.join(out_dir, stale))
    return result + sorted(alone)


def main():
    ctags, jobs_path, result_path = sys.argv[1], sys.argv[2], sys.argv[3]
    jobs = read_jobs(jobs_path)
    texts = {}
    for job in jobs:
        for src in job["sources"]:
            if src not in texts:
                with open(src, encoding="utf-8", errors="replace") as f:
                    texts[src] = f.read()
    classified = [classify(job["sources"], job["size"], job["listed"], texts) for job in jobs]
    # ctags once, over every source that may join a group.
    paths = sorted({c[0] for _, candidates in classified for c in candidates})
    defined = file_scope_names(ctags, paths) if paths else {}
    lines = []
    for job, (alone, candidates) in zip(jobs, classified):
        sources = group_target(job["out"], job["size"], alone, candidates, defined)
        lines.append("set(VELMORA_GROUPED_%s [==[%s]==])" % (job["target"], ";".join(sources)))
    with open(result_path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
