#!/usr/bin/env python3
"""The test command's own reporting (scripts/test.sh, sourced for its functions, its steps made here): a
step whose CTest run was interrupted before all of its tests ran has failed, a failed step shows its
failures before its log's end, and a run whose log folder cannot be made fresh stops before any step.
"""
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TEST_SH = os.path.join(ROOT, "scripts", "test.sh")

# Six tests that wait a little each, one after the other, and a workflow that configures and runs them,
# as the development build's step runs its tests.
WAITS = """cmake_minimum_required(VERSION 3.16)
project(waits NONE)
enable_testing()
foreach(i RANGE 1 6)
    add_test(NAME wait${i} COMMAND sleep 0.3)
endforeach()
"""
WAITS_PRESETS = """{
  "version": 6,
  "configurePresets": [{"name": "waits", "binaryDir": "${sourceDir}/build"}],
  "testPresets": [{"name": "waits", "configurePreset": "waits"}],
  "workflowPresets": [{"name": "waits", "steps": [{"type": "configure", "name": "waits"},
                                                  {"type": "test", "name": "waits"}]}]
}
"""


def text(path):
    if not os.path.exists(path):
        return ""
    with open(path) as f:
        return f.read()


class TestCommand(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.logs = os.path.join(self.folder.name, "logs")
        os.mkdir(self.logs)

    def steps(self, functions, calls, ignore_sigint=False):
        """Starts bash on test.sh's functions, the step functions given and the calls of step(), then
        prints each step's result. SIGINT ignored, as `&` in a script starts a command, if asked."""
        script = f'source "{TEST_SH}"\nlogs="{self.logs}"\n{functions}\n{calls}\n'
        script += 'echo "results: ${results[*]}"\n'
        preexec = (lambda: signal.signal(signal.SIGINT, signal.SIG_IGN)) if ignore_sigint else None
        return subprocess.Popen(["bash", "-c", script], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True, start_new_session=True, preexec_fn=preexec)

    def test_a_ctest_run_that_did_not_run_all_its_tests_fails_its_step(self):
        source = os.path.join(self.folder.name, "waits")
        os.mkdir(source)
        for name, content in (("CMakeLists.txt", WAITS), ("CMakePresets.json", WAITS_PRESETS)):
            with open(os.path.join(source, name), "w") as f:
                f.write(content)
        waits = f'''waits() {{
    local log=$1 ran
    cd "{source}"
    cmake --workflow --preset waits
    ran=$(tests_ran "$log" "--preset waits")
    tally "$ran tests"
}}'''
        whole = self.steps(waits, 'step waits "six waits"')
        said, _ = whole.communicate(timeout=60)
        self.assertIn("== six waits ... passed", said)
        self.assertIn(", 6 tests\n", said)
        self.assertIn("results: passed", said)

        # SIGINT to the process group stops the workflow's CTest at once, and the rest of the group goes
        # on. CMake before 4 ends the workflow with status 0 then, which only the count of the CTest runs
        # tells from a whole run; later CMake ends it with a status of its own, 2.
        log = os.path.join(self.logs, "01-waits.log")
        os.remove(log)
        interrupted = self.steps(waits, 'step waits "six waits"', ignore_sigint=True)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and "Start 2:" not in text(log):
            time.sleep(0.05)
        os.killpg(interrupted.pid, signal.SIGINT)
        said, _ = interrupted.communicate(timeout=60)
        self.assertIn("== six waits ... failed", said)
        failures = said.partition("== the end of its log:")[0]
        if "== six waits ... failed (status 2)" not in said:
            self.assertIn("test.sh: 0 of 1 CTest runs came to their summary; the rest stopped early", failures)
        self.assertIn("results: failed", said)

    def test_a_failed_step_shows_its_failures_first(self):
        broken = r'''broken() {
    echo "[ RUN      ] Suite.Case"
    echo "case_test.cpp:12: Failure"
    echo "Expected equality of these values:"
    echo "  shown"
    echo "[  FAILED  ] Suite.Case (0 ms)"
    for i in $(seq 60); do echo "the next test's line $i"; done
    echo "The following tests FAILED:"
    printf '\t  7 - Suite.Case (Failed)\n'
    echo "Errors while running CTest"
    return 8
}'''
        done = self.steps(broken, 'step broken "a broken step"')
        said, _ = done.communicate(timeout=60)
        self.assertIn("== a broken step ... failed (status 8)", said)
        failures, _, end = said.partition("== the end of its log:")
        for line in ("case_test.cpp:12: Failure", "Expected equality", "  shown", "[  FAILED  ] Suite.Case",
                     "7 - Suite.Case (Failed)"):
            self.assertIn(line, failures)
        self.assertIn("the next test's line 60", end)
        self.assertIn("results: failed", said)

    def test_a_log_folder_that_cannot_be_made_fresh_stops_the_run_before_its_steps(self):
        tree = os.path.join(self.folder.name, "tree")
        os.makedirs(os.path.join(tree, "scripts"))
        shutil.copy(TEST_SH, os.path.join(tree, "scripts"))
        logs = os.path.join(tree, "build", "logs")
        os.makedirs(os.path.join(logs, "test"))
        with open(os.path.join(logs, "test", "01-packages_test.log"), "w") as f:
            f.write("a line of the run before\n")
        # Read-only to root as well, where the file system has the flag.
        if shutil.which("chattr") and subprocess.run(["chattr", "-R", "+i", logs], capture_output=True).returncode == 0:
            self.addCleanup(subprocess.run, ["chattr", "-R", "-i", logs])
        elif os.geteuid() != 0:
            subprocess.run(["chmod", "-R", "a-w", logs], check=True)
            self.addCleanup(subprocess.run, ["chmod", "-R", "u+w", logs])
        else:
            self.skipTest("no way here to make a folder read-only to root")
        done = subprocess.run(["bash", os.path.join(tree, "scripts", "test.sh")], capture_output=True,
                              text=True, timeout=60)
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertEqual(done.stdout, "")
        self.assertEqual(done.stderr.partition(" (")[0] + "\n",
                         "test.sh: cannot make a fresh folder build/logs/test for this run's logs\n")
        self.assertIn("cannot remove", done.stderr)
        self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)


if __name__ == "__main__":
    unittest.main()
