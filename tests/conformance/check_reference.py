#!/usr/bin/env python3
"""Runs an extractor over the reference archives and compares what it does
with what each archive's documentation says it must do (expected.json).

    check_reference.py [--archives DIR] [--only NAME]... -- COMMAND...
    check_reference.py --module MODULE_EXE ... -- LAUNCHER

COMMAND is the extractor with any launcher before it (`build/native/bin/vnkx`,
or `wine .../vnkx.exe`); it is run in a scratch copy of each case's folder
as COMMAND -o out [ARGS] ARCHIVE, so that names stay relative (Wine reads
them as they are). Checked: the exit code, the lines in order (other lines
may come between), lines that must not appear, the tree under out/ (every
file and folder, nothing more), each file's size and SHA-256, and the
modification times listed. Times are compared in UTC: the run gets TZ=UTC.
With --module, each case that needs no option is run as the module would
be shipped: the archive appended to it, run silently (-s) in out/; its
exit code and files are checked (it prints no lines).
"""

import argparse
import calendar
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile


def tree(root):
    found = set()
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return found


def posix_line(line):
    """Every line shows an archived name as the system writes names: with
    "/" between folders on POSIX, as stored ("\\") on Windows."""
    return line.replace("\\", "/")


def runs_in_module(case):
    """The module extracts its own archive silently into the current folder:
    one volume, no options (no password, no question), no window shown."""
    return len(case["volumes"]) == 1 and not case["args"] and case["files"] is not None and case["exit"] == 0


def check(case, archives, command, scratch, module=None, windows=False):
    folder = os.path.join(scratch, case["name"])
    shutil.copytree(os.path.join(archives, case["name"]), folder)
    test_mode = case["files"] is None
    env = dict(os.environ, TZ="UTC")
    if module:
        # The archive behind a copy of the module, run with -s in out/.
        with open(module, "rb") as f, open(os.path.join(folder, case["archive"]), "rb") as a:
            sfx = f.read() + a.read()
        os.makedirs(os.path.join(folder, "out"))
        with open(os.path.join(folder, "setup.exe"), "wb") as f:
            f.write(sfx)
        argv = command + [os.path.join(folder, "setup.exe"), "-s"]
        cwd = os.path.join(folder, "out")
    else:
        options = [word for word in case["args"] if word.startswith("-")]
        members = [word for word in case["args"] if not word.startswith("-")]
        argv = command + ["-o", "out", "-v"] + options + [case["archive"]] + members
        cwd = folder
    run = subprocess.run(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=300)
    # Windows programs write the ANSI code page (1252 in Wine's default locale).
    output = run.stdout.decode("cp1252" if windows else "utf-8", "replace").replace("\r\n", "\n")
    lines = output.split("\n")
    faults = []
    if run.returncode != case["exit"]:
        faults.append("exit code %d, expected %d" % (run.returncode, case["exit"]))
    at = 0
    wanted_lines = case["windows_lines"] if windows and case.get("windows_lines") else case["lines"]
    unwanted_lines = case["absent_lines"]
    if not windows:
        wanted_lines = [posix_line(line) for line in wanted_lines]
        unwanted_lines = [posix_line(line) for line in unwanted_lines]
    for wanted in ([] if module else wanted_lines):
        while at < len(lines) and wanted not in lines[at]:
            at += 1
        if at == len(lines):
            faults.append("missing line (in this order): %r" % wanted)
            break
        at += 1
    for unwanted in ([] if module else unwanted_lines):
        if any(unwanted in line for line in lines):
            faults.append("unexpected line: %r" % unwanted)
    out = os.path.join(folder, "out")
    if not test_mode:
        found = tree(out) if os.path.isdir(out) else set()
        expected = set(case["files"]) | set(case["folders"])
        if found != expected:
            faults.append("tree: extra %s, missing %s" % (sorted(found - expected), sorted(expected - found)))
        for path, want in case["files"].items():
            full = os.path.join(out, path)
            if not os.path.isfile(full):
                continue
            with open(full, "rb") as f:
                data = f.read()
            if len(data) != want["size"] or hashlib.sha256(data).hexdigest() != want["sha256"]:
                faults.append("%s: %d bytes, not the %d expected (or other contents)" % (path, len(data),
                                                                                           want["size"]))
        for path, (y, mo, d, h, mi, s, ticks) in case["times"].items():
            full = os.path.join(out, path)
            if not os.path.exists(full):
                continue
            want_ns = calendar.timegm((y, mo, d, h, mi, s)) * 10**9 + ticks * 100
            got_ns = os.stat(full).st_mtime_ns
            if got_ns != want_ns:
                faults.append("%s: modified %d ns, expected %d" % (path, got_ns, want_ns))
    elif os.path.isdir(out) and tree(out):
        faults.append("test mode wrote %s" % sorted(tree(out)))
    return faults, argv, output


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--archives", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "archives"))
    parser.add_argument("--only", action="append", default=[])
    parser.add_argument("--skip", action="append", default=[], help="cases not to run on this system")
    parser.add_argument("--module", help="the self-extractor module: COMMAND is then only its launcher "
                                         "(wine), and the cases it can run silently are run")
    parser.add_argument("--windows", action="store_true", help="the extractor is a Windows program: its "
                                                                   "output is in code page 1252")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    with open(os.path.join(args.archives, "expected.json"), encoding="utf-8") as f:
        cases = json.load(f)
    command = [os.path.abspath(args.command[0]) if os.path.exists(args.command[0]) else args.command[0]]
    command += [os.path.abspath(word) if os.path.exists(word) else word for word in args.command[1:]]
    failed = passed = skipped = 0
    with tempfile.TemporaryDirectory(prefix="vnk-reference-") as scratch:
        for case in cases:
            if ((args.only and case["name"] not in args.only) or case["name"] in args.skip or
                    (args.module and not runs_in_module(case))):
                skipped += 1
                continue
            faults, argv, output = check(case, args.archives, command, scratch,
                                         os.path.abspath(args.module) if args.module else None, args.windows)
            if faults:
                failed += 1
                print("FAIL %s (%s)" % (case["name"], case["proves"]))
                print("  ran: %s" % " ".join(argv))
                for fault in faults:
                    print("  " + fault)
                print("  output:\n    " + output.strip().replace("\n", "\n    "))
            else:
                passed += 1
                print("ok   %s" % case["name"])
    print("%d passed, %d failed, %d skipped" % (passed, failed, skipped))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
