#!/usr/bin/env python3
"""Runs a program on a pseudo-terminal, as a user at a terminal would, for the
tools' shell tests: what the program shows is printed on standard output (as
the terminal received it, control sequences and all), and the exit code is
the program's.

Answers are typed in order, each once the prompt pattern (a regular
expression) is found in what the program showed since the previous answer,
and after a short wait: a password prompt discards what was typed before it
turned the echo off, as it should. An empty pattern types the answer after
the wait alone. --keep-answering types the last answer again at every later
prompt, for a program that asks an unknown number of times.

A program still running at the time limit is killed: what it showed is
printed, a line on standard error says so, and the exit code is 124, as
timeout(1) gives.

  on_terminal.py [--time-limit S] [--prompt REGEX] [--wait S] [--answer TEXT]...
                 [--keep-answering] [--show-exit] PROGRAM [ARGUMENT]...
"""
import argparse
import os
import pty
import re
import select
import signal
import sys
import time


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--time-limit", type=float, default=60, help="seconds before the program is killed")
    parser.add_argument("--prompt", default=r": *\Z", help="what each answer waits for (a regular expression)")
    parser.add_argument("--wait", type=float, default=0.5, help="seconds between a prompt and its answer")
    parser.add_argument("--answer", action="append", default=[], help="a line to type (repeatable, in order)")
    parser.add_argument("--keep-answering", action="store_true", help="type the last answer at every later prompt")
    parser.add_argument("--show-exit", action="store_true", help='end the output with a line "exit N"')
    parser.add_argument("program")
    parser.add_argument("arguments", nargs=argparse.REMAINDER)
    return parser.parse_args()


def main():
    options = parse_arguments()
    prompt = re.compile(options.prompt.encode())
    answers = [answer.encode() + b"\n" for answer in options.answer]
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.execvp(options.program, [options.program] + options.arguments)
        finally:
            os._exit(127)
    deadline = time.monotonic() + options.time_limit
    shown, since_answer, timed_out = b"", b"", False
    while True:
        if answers and prompt.search(since_answer):
            time.sleep(options.wait)
            try:
                os.write(fd, answers[0])
            except OSError:  # the program has ended without reading it
                pass
            if len(answers) > 1 or not options.keep_answering:
                answers.pop(0)
            since_answer = b""
        left = deadline - time.monotonic()
        if left <= 0:
            timed_out = True
            break
        ready, _, _ = select.select([fd], [], [], min(left, 0.1))
        if not ready:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # the terminal's other side closed: the program has ended
            break
        if not chunk:
            break
        shown += chunk
        since_answer += chunk
    if timed_out:
        os.killpg(pid, signal.SIGKILL)
    _, status = os.waitpid(pid, 0)
    code = os.waitstatus_to_exitcode(status)
    if timed_out:
        code = 124
    elif code < 0:  # ended by a signal: the code a shell gives
        code = 128 - code
    sys.stdout.buffer.write(shown)
    if options.show_exit:
        sys.stdout.buffer.write(b"\nexit %d\n" % code)
    sys.stdout.flush()
    if timed_out:
        print(f"on_terminal.py: {options.program} still ran after {options.time_limit:g} s: killed", file=sys.stderr)
    return code


if __name__ == "__main__":
    sys.exit(main())
