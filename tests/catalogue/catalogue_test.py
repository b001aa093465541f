# catalogue_test.py TOOL GROUP...: writes the fixtures of the groups (xlsx,
# xls, text, marc, errors, bomb), runs shelvo-catalogue on each and compares
# its output with what the independent readers found, or its failure with
# the expected message.
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixtures  # noqa: E402


def run(tool, path):
    started = time.monotonic()
    # A Windows build runs under Wine.
    command = ["wine", tool, path] if tool.endswith(".exe") else [tool, path]
    try:
        done = subprocess.run(command, capture_output=True, timeout=120)
    except subprocess.TimeoutExpired:
        return None, "", "", time.monotonic() - started
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8"), time.monotonic() - started


def check(tool, group, name, path, outcome):
    code, out, err, seconds = run(tool, path)
    problems = []
    # An error outcome is the text the message must hold, or (that text, a text it must not hold).
    unwanted = None
    if isinstance(outcome, tuple):
        outcome, unwanted = outcome
    if code is None:
        problems.append("not done within the timeout")
    elif isinstance(outcome, list):
        if code != 0:
            problems.append("failed (%d): %s" % (code, err.strip()))
        got = out.splitlines()
        if got != outcome:
            missing = [line for line in outcome if line not in got]
            extra = [line for line in got if line not in outcome]
            problems.append("output differs\n  expected, missing:\n    %s\n  printed, unexpected:\n    %s" % (
                "\n    ".join(missing) or "(order only)", "\n    ".join(extra) or "(order only)"))
    else:
        if code != 1:
            problems.append("exit %d, expected 1 (%s)" % (code, out[-300:]))
        elif outcome not in err or not err.strip():
            problems.append("message %r lacks %r" % (err.strip(), outcome))
        elif unwanted and unwanted in err:
            problems.append("message %r holds %r" % (err.strip(), unwanted))
        if out:
            problems.append("printed records: %r" % out[:300])
    print("%s %s: %s (%.1f s)" % ("FAIL" if problems else "ok  ", group, name, seconds))
    for problem in problems:
        print("    " + problem)
    return not problems


def main():
    tool, groups = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory() as folder:
        cases = fixtures.build(folder, groups)
        results = [check(tool, *c) for c in cases]
    print("%d passed, %d failed" % (results.count(True), results.count(False)))
    return 0 if all(results) and results else 1


if __name__ == "__main__":
    sys.exit(main())
