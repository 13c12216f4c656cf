#!/usr/bin/env python3
"""The include report on small trees: a cycle, an undeclared include, a desktop include."""

import io
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "include_layers.py")
sys.path.insert(0, os.path.dirname(SCRIPT))
import include_layers  # noqa: E402


def write(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(textwrap.dedent(text))


# low <- mid <- high, each folder one library; the backend's folders are
# found through backend/src. Test support beside low's code may use high.
LAYERS = {
    "backend/src/Q/low/CMakeLists.txt": "quorvane_area(q_low)\n",
    "backend/src/Q/low/Low.h": "#pragma once\n",
    "backend/src/Q/low/Low.cpp": '#include "Q/low/Low.h"\n',
    "backend/src/Q/low/LowTestSupport.h": '#pragma once\n#include "Q/high/High.h"\n',
    "backend/src/Q/low/Low_test.cpp": '#include "Q/low/LowTestSupport.h"\n',
    "backend/src/Q/mid/CMakeLists.txt": "# mid: uses low\nquorvane_area(q_mid DEPS q_low\n  EXCLUDE Tool.cpp)\n",
    "backend/src/Q/mid/Mid.h": '#pragma once\n#include "Q/low/Low.h"\n',
    "backend/src/Q/mid/Mid.cpp": '#include "Q/mid/Mid.h"\n',
    "backend/src/Q/high/CMakeLists.txt": "quorvane_area(q_high DEPS q_mid)\n",
    "backend/src/Q/high/High.h": '#pragma once\n#include "Q/mid/Mid.h"\n',
    "backend/src/Q/high/High.cpp": '#include "High.h"\n#include "Q/low/Low.h"\n',
    "backend/src/Q/high/HighTestSupport.h": '#pragma once\n#include "Q/high/High.h"\n',
    "backend/src/Q/high/High_test.cpp": '#include "Q/high/HighTestSupport.h"\n',
}


def run(root, *args):
    return subprocess.run([sys.executable, SCRIPT, "--root", root, *args], capture_output=True, text=True)


def section(output, title):
    """The lines of one section of the report, its title line left out."""
    lines = output.splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith(title))
    end = next((i for i in range(start + 1, len(lines)) if lines[i] and not lines[i].startswith(" ")), len(lines))
    return [line.strip() for line in lines[start + 1:end] if line.strip()]


class IncludeLayers(unittest.TestCase):
    def tree(self, extra):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        write(folder.name, {**LAYERS, **extra})
        return folder.name

    def test_layered_tree_has_nothing_to_report(self):
        root = self.tree({})
        result = run(root, "--check")
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(section(result.stdout, "Library cycles"), [])
        self.assertEqual(section(result.stdout, "Upward/undeclared"), [])

    def test_a_lower_library_including_a_higher_one_is_a_cycle(self):
        # The header of a test of high, included by a test, is not high's and
        # a test's includes never make a cycle.
        root = self.tree({"backend/src/Q/low/Low.cpp": '#include "Q/low/Low.h"\n#include "Q/high/High.h"\n',
                          "backend/src/Q/mid/Mid_test.cpp": '#include "Q/high/HighTestSupport.h"\n'})
        result = run(root, "--check")
        self.assertEqual(result.returncode, 1, result.stdout)
        cycles = section(result.stdout, "Library cycles")
        self.assertEqual(cycles[0], "q_high <-> q_low <-> q_mid")
        self.assertIn("q_low -> q_high: backend/src/Q/low/Low.cpp:2 -> backend/src/Q/high/High.h", cycles)
        self.assertIn("q_low -> q_high", section(result.stdout, "Upward/undeclared"))
        self.assertEqual(run(root).returncode, 0, "without --check the report always ends well")

    def test_an_include_of_an_unlinked_library_is_undeclared(self):
        # Tool.cpp is left out of mid's area and built into a library of its
        # own; its header goes with it.
        root = self.tree({
            "backend/src/Q/side/CMakeLists.txt": "quorvane_area(q_side)\n",
            "backend/src/Q/side/Side.h": "#pragma once\n",
            "backend/src/Q/side/Side.cpp": '#include "Q/side/Side.h"\n',
            "backend/src/Q/mid/Mid.cpp": '#include "Q/mid/Mid.h"\n#include "Q/side/Side.h"\n',
            "backend/src/Q/mid/Tool.h": '#pragma once\n#include "Q/high/High.h"\n',
            "backend/src/Q/mid/Tool.cpp": '#include "Q/mid/Tool.h"\n',
            "backend/src/Q/tool/CMakeLists.txt":
                "add_library(q_tool STATIC ${CMAKE_CURRENT_SOURCE_DIR}/../mid/Tool.cpp)\n"
                "target_link_libraries(q_tool PRIVATE \"$<LINK_LIBRARY:WHOLE_ARCHIVE,q_high>\")\n",
        })
        result = run(root, "--check")
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(section(result.stdout, "Upward/undeclared"),
                         ["q_mid -> q_side", "backend/src/Q/mid/Mid.cpp:2 -> backend/src/Q/side/Side.h"])

    def test_desktop_includes_only_transport_and_parameter(self):
        root = self.tree({
            "backend/src/Quorvane/transport/Topic.h": "#pragma once\n",
            "backend/src/Quorvane/parameter/Value.h": "#pragma once\n",
            "backend/src/Quorvane/CMakeLists.txt": "add_library(q_shared INTERFACE)\n",
            "frontend/src/CMakeLists.txt": "quorvane_area(q_front DEPS q_shared q_high)\n",
            "frontend/src/Page.cpp": '#include "Quorvane/transport/Topic.h"\n#include "Quorvane/parameter/Value.h"\n'
                                     '#include "Q/high/High.h"\n',
        })
        output = io.StringIO()
        include_layers.report(root, output)
        self.assertEqual(section(output.getvalue(), "Desktop includes"),
                         ["frontend/src/Page.cpp:3 -> backend/src/Q/high/High.h"])


if __name__ == "__main__":
    unittest.main()
