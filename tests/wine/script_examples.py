#!/usr/bin/env python3
"""Writes the script examples of docs/script.md into a folder, one pair of
files per example: NN.script (the example, lines joined by CR LF, as an
installer author would store it) and NN.test (the lines of the example's
<!-- test ... --> remark: "args: ...", "click: TITLE ID", "expect: PATH",
"absent: PATH", "exit: CODE"). Only examples with such a remark are written.

    script_examples.py DOCUMENT FOLDER
"""
import pathlib
import re
import sys

EXAMPLE = re.compile(r"<!-- test\n(.*?)-->\n```[^\n]*\n(.*?)```", re.S)


def main():
    document, folder = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    folder.mkdir(parents=True, exist_ok=True)
    count = 0
    for count, match in enumerate(EXAMPLE.finditer(document.read_text(encoding="utf-8")), 1):
        test, script = match.group(1), match.group(2)
        (folder / f"{count:02d}.test").write_text(test, encoding="utf-8")
        (folder / f"{count:02d}.script").write_bytes(script.rstrip("\n").replace("\n", "\r\n").encode("cp1252"))
    print(count)


if __name__ == "__main__":
    main()
