# Run inside gdb: gdb -batch -x secret_scan.py --args PROGRAM ARGS...
# Runs the program to its last moment (the exit_group system call, after
# every wipe) and looks through all of its writable memory (stack, heap,
# data) for the secret in the environment variable SECRET, which the
# program itself does not get: its bytes and its UTF-16 form, in pieces of
# 8 bytes, so that a partial copy (part of a vector register) counts too.
# Prints "reached exit", a line for each piece found where, and
# "pieces found: N".
import os

import gdb

secret = os.environ["SECRET"]
forms = {"plain": secret.encode(), "UTF-16": secret.encode("utf-16-le")}
pieces = {(form, offset): text[offset:offset + 8]
          for form, text in forms.items() for offset in range(0, len(text) - 7, 4)}

gdb.execute("set pagination off")
gdb.execute("unset environment SECRET")
gdb.execute("catch syscall exit_group")
gdb.execute("run", to_string=True)
inferior = gdb.selected_inferior()
if inferior.pid == 0:
    print("the program did not reach its exit")
else:
    print("reached exit")
    found_pieces = 0
    with open("/proc/%d/maps" % inferior.pid) as maps:
        for line in maps:
            fields = line.split()
            start, end = (int(value, 16) for value in fields[0].split("-"))
            if "rw" not in fields[1]:
                continue
            region = fields[5] if len(fields) > 5 else "anonymous"
            try:
                memory = bytes(inferior.read_memory(start, end - start))
            except gdb.MemoryError:
                continue
            for (form, offset), piece in pieces.items():
                found = memory.count(piece)
                if found:
                    found_pieces += found
                    print("%s bytes %d-%d of the secret in %s: %d" % (form, offset, offset + 7, region, found))
    print("pieces found: %d" % found_pieces)
    gdb.execute("kill")
