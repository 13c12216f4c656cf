#!/usr/bin/env python3
"""Which library includes which: cycles, undeclared and desktop-to-backend includes.

Reads every CMakeLists.txt for the libraries and programs it makes
(quorvane_area(), the route folders' wrapper, quorvane_add_test(),
quorvane_add_gui_test(), add_library(), add_executable()) with what each links
(DEPS, PRIVATE_DEPS, target_link_libraries()), gives every source file and
header to the target that builds or owns it, resolves each quoted include to
the header's target and prints:

  - library cycles: strongly connected components of the include graph
    between targets;
  - upward or undeclared includes: the included header's target is not among
    the including target's links, followed transitively;
  - includes from the desktop programs (frontend/, accelerator/, emulator/,
    common/desktop/) into backend/src other than the transport and the
    parameter model.

A report: the exit status is 0 unless --check is given, which exits 1 when
there is a cycle.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

SOURCE_EXTENSIONS = (".cpp", ".c", ".cc")
HEADER_EXTENSIONS = (".h", ".hpp", ".inl")
SKIPPED_DIRS = {".git", "third_party", "node_modules"}
DESKTOP_ROOTS = ("frontend/", "accelerator/", "emulator/", "common/desktop/")
BACKEND_ROOT = "backend/src/"
BACKEND_SHARED = ("backend/src/Quorvane/transport/", "backend/src/Quorvane/parameter/")
# Roots every target sees (the top folder and the backend's source folder
# are public include folders of the lowest libraries).
GLOBAL_INCLUDE_ROOTS = ("", "backend/src")
# Wrappers of quorvane_area() that make one library per folder: the prefix
# of the library's name, the keywords whose files form other test programs
# (with the suffix of their name), the keywords of those programs' further
# links and what every test program of the wrapper links.
FOLDER_WRAPPERS = {
    "quorvane_route_folder": ("quorvane_route_", {"NETWORK_TESTS": "_network_tests", "HEAD_TESTS": "_head_tests"},
                              ("HEAD_DEPS",), ("quorvane_route_testing",)),
}
# What a test helper links besides its DEPS.
IMPLIED_TEST_DEPS = {
    "quorvane_add_test": (),
    "quorvane_add_gui_test": ("quorvane_desktop_testing",),
    "quorvane_add_fuzz_target": (),
}
AREA_KEYWORDS = {"SHARED", "INTERFACE", "DEPS", "PRIVATE_DEPS", "EXCLUDE", "SUBDIRS"}
LIBRARY_KINDS = {"STATIC", "SHARED", "MODULE", "INTERFACE", "OBJECT", "ALIAS", "IMPORTED", "GLOBAL",
                 "EXCLUDE_FROM_ALL", "WIN32", "MACOSX_BUNDLE"}
LINK_SCOPES = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES"}
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
NAME_RE = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
BRACKET_RE = re.compile(r"\[(=*)\[")
BRACKET_COMMENT_RE = re.compile(r"#\[(=*)\[")


def cmake_commands(text):
    """Yields (name, [arguments]) of every command call, comments dropped."""
    n = len(text)
    i = 0
    while i < n:
        c = text[i]
        if c == "#":
            i = skip_comment(text, i)
            continue
        m = NAME_RE.match(text, i)
        if not m:
            i += 1
            continue
        j = m.end()
        while j < n and text[j] in " \t":
            j += 1
        if j < n and text[j] == "(":
            args, i = read_arguments(text, j + 1)
            yield m.group(0).lower(), args
        else:
            i = m.end()


def skip_comment(text, i):
    bracket = BRACKET_COMMENT_RE.match(text, i)
    if bracket:
        end = text.find("]" + bracket.group(1) + "]", bracket.end())
        return len(text) if end < 0 else end + len(bracket.group(1)) + 2
    end = text.find("\n", i)
    return len(text) if end < 0 else end + 1


def read_arguments(text, i):
    """Arguments up to the matching parenthesis; nested parentheses kept as words."""
    args = []
    word = []
    depth = 0
    n = len(text)

    def flush():
        if word:
            args.append("".join(word))
            word.clear()

    while i < n:
        c = text[i]
        if c == "#":
            flush()
            i = skip_comment(text, i)
            continue
        if c == '"':
            end = i + 1
            while end < n and text[end] != '"':
                end += 2 if text[end] == "\\" else 1
            word.append(text[i + 1:end])
            i = end + 1
            continue
        bracket = BRACKET_RE.match(text, i) if c == "[" and not word else None
        if bracket:
            close = "]" + bracket.group(1) + "]"
            end = text.find(close, bracket.end())
            end = n if end < 0 else end
            word.append(text[bracket.end():end])
            i = end + len(close)
            continue
        if c == "(":
            depth += 1
        elif c == ")":
            if depth == 0:
                flush()
                return args, i + 1
            depth -= 1
        if c.isspace():
            flush()
        elif c not in "()":
            word.append(c)
        i += 1
    flush()
    return args, n


def split_keywords(args, keywords):
    """{keyword: [values]} with the words before the first keyword under None."""
    groups = defaultdict(list)
    current = None
    for arg in args:
        if arg in keywords:
            current = arg
            groups.setdefault(arg, [])
        else:
            groups[current].append(arg)
    return groups


class Target:
    def __init__(self, name, folder, kind):
        self.name = name
        self.folder = folder  # repository-relative folder of its CMakeLists.txt
        self.kind = kind  # "library", "test" or "program"
        self.deps = set()
        self.include_roots = set()


class Project:
    def __init__(self, root):
        self.root = root
        self.targets = {}
        self.owner = {}  # relative file -> target name, from an explicit listing
        self.area_files = {}  # relative file -> target name, from an area's folders
        self.folder_target = {}  # relative folder -> target owning its headers
        self.pending_links = []
        self.all_roots = set()  # every target's include folders, tried for any include

    def target(self, name, folder, kind):
        if name not in self.targets:
            self.targets[name] = Target(name, folder, kind)
        return self.targets[name]

    def read(self):
        for folder, dirs, files in os.walk(self.root):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build")
                             and not d.startswith("."))
            if "CMakeLists.txt" in files:
                self.read_cmake(os.path.relpath(folder, self.root))
        for name, args in self.pending_links:
            if name in self.targets:
                for arg in args:
                    # Targets inside generator expressions ($<LINK_LIBRARY:...,x>) count too.
                    words = re.split(r"[$<>:,]+", arg) if "$<" in arg else [arg]
                    self.targets[name].deps.update(w for w in words if w and w not in LINK_SCOPES)
        known = set(self.targets)
        for target in self.targets.values():
            target.deps = {d for d in target.deps if d in known and d != target.name}

    def rel(self, folder, name):
        path = os.path.normpath(os.path.join(folder, name))
        return "" if path == "." else path

    def listed(self, folder, files):
        return [self.rel(folder, f) for f in files
                if "$" not in f and f.endswith(SOURCE_EXTENSIONS + HEADER_EXTENSIONS)]

    def read_cmake(self, folder):
        folder = "" if folder == "." else folder
        with open(os.path.join(self.root, folder, "CMakeLists.txt"), encoding="utf-8", errors="replace") as f:
            text = f.read()
        variables = {}

        def expand(args):
            out = []
            for arg in args:
                m = re.fullmatch(r"\$\{([A-Za-z0-9_]+)\}", arg)
                if m and m.group(1) in variables:
                    out.extend(variables[m.group(1)])
                elif "${CMAKE_CURRENT_SOURCE_DIR}/" in arg:
                    out.append(arg.replace("${CMAKE_CURRENT_SOURCE_DIR}/", ""))
                else:
                    out.append(arg)
            return out

        in_function = 0
        for name, raw in cmake_commands(text):
            if name in ("function", "macro"):
                in_function += 1
                continue
            if name in ("endfunction", "endmacro"):
                in_function -= 1
                continue
            if in_function:
                continue
            args = expand(raw)
            if name == "set" and args:
                variables[args[0]] = [a for a in args[1:] if a not in ("PARENT_SCOPE", "CACHE")]
            elif name == "list" and len(args) > 2 and args[0] == "APPEND":
                variables.setdefault(args[1], []).extend(args[2:])
            elif name == "quorvane_area" and args:
                self.area(folder, args[0], split_keywords(args[1:], AREA_KEYWORDS), ())
            elif name in FOLDER_WRAPPERS and args:
                prefix, other_files, other_deps, common_deps = FOLDER_WRAPPERS[name]
                groups = split_keywords(args[1:], {"DEPS", *other_files, *other_deps})
                groups["EXCLUDE"] = [f for k in other_files for f in groups.get(k, [])]
                library = prefix + args[0]
                test_deps = [*common_deps, *(d for k in other_deps for d in groups.get(k, []))]
                self.area(folder, library, groups, test_deps)
                for keyword, suffix in other_files.items():
                    if groups.get(keyword):
                        tests = self.target(library + suffix, folder, "test")
                        tests.deps.update([library, *test_deps])
                        for path in self.listed(folder, groups[keyword]):
                            self.owner.setdefault(path, tests.name)
            elif name in IMPLIED_TEST_DEPS and args:
                groups = split_keywords(args[1:], {"SOURCES", "DEPS", "NETNS", "XVFB", "LABEL", "TIMEOUT"})
                target = self.target(args[0], folder, "test")
                target.deps.update(groups.get("DEPS", []))
                target.deps.update(IMPLIED_TEST_DEPS[name])
                for path in self.listed(folder, groups.get("SOURCES", [])):
                    self.owner.setdefault(path, args[0])
            elif name in ("add_library", "add_executable") and args:
                if "ALIAS" in args or "IMPORTED" in args:
                    continue
                kind = "library" if name == "add_library" else "program"
                self.target(args[0], folder, kind)
                for path in self.listed(folder, [a for a in args[1:] if a not in LIBRARY_KINDS]):
                    self.owner.setdefault(path, args[0])
                self.folder_target.setdefault(folder, args[0])
            elif name == "target_sources" and args:
                for path in self.listed(folder, args[1:]):
                    self.owner.setdefault(path, args[0])
            elif name == "target_link_libraries" and args:
                self.pending_links.append((args[0], args[1:]))
            elif name == "target_include_directories" and args:
                roots = self.target(args[0], folder, "library").include_roots
                for arg in args[1:]:
                    for prefix in ("${PROJECT_SOURCE_DIR}", "${CMAKE_SOURCE_DIR}"):
                        if arg.startswith(prefix):
                            root = arg[len(prefix):].lstrip("/")
                            roots.add(os.path.normpath(root) if root else "")
                    if arg == "${CMAKE_CURRENT_SOURCE_DIR}":
                        roots.add(folder)
                    elif not arg.startswith("$") and arg not in LINK_SCOPES and arg != "SYSTEM":
                        roots.add(self.rel(folder, arg))

    def area(self, folder, name, groups, test_deps):
        target = self.target(name, folder, "library")
        target.kind = "library"
        target.folder = folder
        target.deps.update(groups.get("DEPS", []))
        target.deps.update(groups.get("PRIVATE_DEPS", []))
        excluded = set(groups.get("EXCLUDE", []))
        tests = self.target(name + "_tests", folder, "test")
        tests.deps.update([name, *groups.get("PRIVATE_DEPS", []), *test_deps])
        self.folder_target[folder] = name
        for sub in groups.get("SUBDIRS", []):
            sub_folder = self.rel(folder, sub)
            self.folder_target[sub_folder] = name
            self.area_folder(sub_folder, name, excluded)
        self.area_folder(folder, name, excluded)

    def area_folder(self, folder, name, excluded):
        full = os.path.join(self.root, folder)
        for entry in sorted(os.listdir(full)):
            path = self.rel(folder, entry)
            if not os.path.isfile(os.path.join(full, entry)):
                continue
            if entry.endswith("_test.cpp"):
                if entry not in excluded:
                    self.area_files.setdefault(path, name + "_tests")
            elif entry.endswith(HEADER_EXTENSIONS):
                self.area_files.setdefault(path, name)
            elif entry.endswith(SOURCE_EXTENSIONS) and entry not in excluded:
                self.area_files.setdefault(path, name)

    def source_owner(self, path):
        # A library's own source stays its own when a program compiles it too;
        # a test goes to the test program that names it.
        if path.endswith("_test.cpp"):
            return self.owner.get(path) or self.area_files.get(path)
        return self.area_files.get(path) or self.owner.get(path)

    def owner_of(self, path):
        if not path.endswith(HEADER_EXTENSIONS):
            return self.source_owner(path)
        if path in self.owner:
            return self.owner[path]
        # A header goes with the target that builds its .cpp of the same name.
        stem = os.path.splitext(path)[0]
        for extension in SOURCE_EXTENSIONS:
            owner = self.source_owner(stem + extension)
            if owner:
                return owner
        if path in self.area_files:
            return self.area_files[path]
        folder = os.path.dirname(path)
        while True:
            if folder in self.folder_target:
                return self.folder_target[folder]
            if not folder:
                return None
            folder = os.path.dirname(folder)

    def files(self):
        for folder, dirs, files in os.walk(self.root):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build")
                             and not d.startswith("."))
            for name in sorted(files):
                if name.endswith(SOURCE_EXTENSIONS + HEADER_EXTENSIONS):
                    path = os.path.relpath(os.path.join(folder, name), self.root)
                    owner = self.owner_of(path)
                    if owner:
                        yield path, owner

    def resolve(self, including, include):
        candidates = [os.path.join(os.path.dirname(including), include)]
        roots = list(GLOBAL_INCLUDE_ROOTS) + sorted(self.all_roots)
        candidates += [os.path.join(root, include) for root in roots]
        for candidate in candidates:
            candidate = os.path.normpath(candidate)
            if os.path.isfile(os.path.join(self.root, candidate)):
                return candidate
        return None

    def closure(self, name):
        seen = set()
        stack = [name]
        while stack:
            for dep in self.targets[stack.pop()].deps:
                if dep not in seen:
                    seen.add(dep)
                    stack.append(dep)
        seen.discard(name)
        return seen

    def includes(self):
        """[(file, line, target, header, header's target)] of every resolved quoted include."""
        self.all_roots = {r for t in self.targets.values() for r in t.include_roots}
        found = []
        for path, owner in self.files():
            with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE_RE.match(line)
                    if not m:
                        continue
                    header = self.resolve(path, m.group(1))
                    if header is None:
                        continue
                    found.append((path, number, owner, header, self.owner_of(header)))
        return self.test_headers_to_tests(found)

    def test_headers_to_tests(self, found):
        """Headers only tests and programs include (test support beside a
        library's code) go to the library's tests: the library never sees them."""
        includers = defaultdict(set)
        for path, _, _, header, _ in found:
            includers[header].add(path)
        owner = {path: o for path, _, o, _, _ in found}
        owner.update({h: o for _, _, _, h, o in found if o})

        def for_tests(path):
            return owner.get(path) in self.targets and self.targets[owner[path]].kind != "library"

        test_only = set()
        changed = True
        while changed:
            changed = False
            for header, paths in includers.items():
                if header in test_only or not owner.get(header) or for_tests(header):
                    continue
                if all(p in test_only or for_tests(p) for p in paths):
                    test_only.add(header)
                    changed = True
        moved = {}
        for header in test_only:
            tests = owner[header] + "_tests"
            if tests not in self.targets:
                self.target(tests, self.targets[owner[header]].folder, "test").deps.update(
                    {owner[header], *self.targets[owner[header]].deps})
            moved[header] = tests
        return [(path, number, moved.get(path, o), header, moved.get(header, ho))
                for path, number, o, header, ho in found]


def strongly_connected(nodes, edges):
    """Tarjan's components, iteratively."""
    index = {}
    low = {}
    on_stack = set()
    stack = []
    components = []
    counter = [0]
    for start in sorted(nodes):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                components.append(sorted(component))
    return components


def report(root, out):
    project = Project(root)
    project.read()
    includes = project.includes()

    edges = defaultdict(set)
    witnesses = defaultdict(list)
    for path, number, owner, header, header_owner in includes:
        if header_owner and header_owner != owner:
            edges[owner].add(header_owner)
            witnesses[(owner, header_owner)].append(f"{path}:{number} -> {header}")
    nodes = set(edges) | {n for targets in edges.values() for n in targets}
    cycles = [c for c in strongly_connected(nodes, edges) if len(c) > 1]

    out.write(f"Library cycles: {len(cycles)}\n")
    for component in sorted(cycles):
        out.write("  " + " <-> ".join(component) + "\n")
        members = set(component)
        for source in component:
            for target in sorted(edges[source] & members):
                first = witnesses[(source, target)]
                out.write(f"    {source} -> {target}: {first[0]}" +
                          (f" (+{len(first) - 1} more)" if len(first) > 1 else "") + "\n")

    closures = {}
    upward = defaultdict(list)
    for path, number, owner, header, header_owner in includes:
        if not header_owner or header_owner == owner or project.targets[owner].kind != "library":
            continue
        if owner not in closures:
            closures[owner] = project.closure(owner)
        if header_owner not in closures[owner]:
            upward[(owner, header_owner)].append(f"{path}:{number} -> {header}")
    out.write(f"\nUpward/undeclared includes (target not in the including library's transitive DEPS): "
              f"{len(upward)} pairs\n")
    for (owner, header_owner), lines in sorted(upward.items()):
        out.write(f"  {owner} -> {header_owner}\n")
        for line in lines:
            out.write(f"    {line}\n")

    desktop = [(p, n, h) for p, n, _, h, _ in includes
               if p.startswith(DESKTOP_ROOTS) and h.startswith(BACKEND_ROOT) and not h.startswith(BACKEND_SHARED)]
    out.write(f"\nDesktop includes into backend/src other than transport/ and parameter/: {len(desktop)}\n")
    for path, number, header in desktop:
        out.write(f"  {path}:{number} -> {header}\n")
    return cycles


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help="the repository's top folder")
    parser.add_argument("--check", action="store_true", help="exit 1 when there is a library cycle")
    options = parser.parse_args()
    cycles = report(options.root, sys.stdout)
    return 1 if options.check and cycles else 0


if __name__ == "__main__":
    sys.exit(main())
