# What the scripts that run vnkpack and vnkx share; source it with the two
# binaries' paths as arguments. Sets vnkpack, vnkx, on_terminal (the path
# of on_terminal.py, which runs a program on a pseudo-terminal) and a work
# folder (the current folder from now on, removed on exit), and gives
# `fail`, which counts in `failures`, `expect_code`, and `text SIZE`, SIZE
# bytes of compressible text.
source "$(dirname "${BASH_SOURCE[0]}")/scratch_folder.sh"
vnkpack=$(realpath "$1")
vnkx=$(realpath "$2")
on_terminal=$(realpath "$(dirname "${BASH_SOURCE[0]}")/on_terminal.py")
cd "$work" || exit 1

expect_code() {  # expect_code CODE WHAT COMMAND...: stdout to out.log, stderr to err.log
  local expected=$1 what=$2
  shift 2
  "$@" >out.log 2>err.log </dev/null
  local code=$?
  [ "$code" -eq "$expected" ] || fail "$what: exit code $code, expected $expected; stderr: $(cat err.log)"
}

# Generated text, the same on every machine and as long as asked for (up to
# 8 MiB): lines that read like C declarations, drawn from a small vocabulary
# by a seeded generator, so it packs about as well as source code does, with
# repeats near and far but no short period.
text_corpus="$work/.text-corpus"
text() {  # text SIZE
  if [ ! -s "$text_corpus" ]; then
    awk 'BEGIN {
      srand(20261213)
      split("int char size_t uint32_t uint8_t bool void double struct_block", types, " ")
      split("header name size offset count buffer window match length flags crc volume entry folder stream", nouns, " ")
      split("read write find skip copy check make open close decode encode", verbs, " ")
      split("the of a to is when and for that it not each", words, " ")
      while (total < 8388608) {
        r = int(rand() * 10)
        if (r < 5) {
          line = "static " types[1 + int(rand() * 9)] " " verbs[1 + int(rand() * 11)] "_" nouns[1 + int(rand() * 15)] \
                 "(" types[1 + int(rand() * 9)] " " nouns[1 + int(rand() * 15)] ", size_t " nouns[1 + int(rand() * 15)] ");"
        } else if (r < 8) {
          line = "/*"
          for (k = 3 + int(rand() * 9); k > 0; k--) line = line " " (rand() < 0.6 ? words[1 + int(rand() * 12)] : nouns[1 + int(rand() * 15)])
          line = line " */"
        } else {
          line = "#define " toupper(nouns[1 + int(rand() * 15)]) "_" int(rand() * 4096) " " int(rand() * 65536)
        }
        print line
        total += length(line) + 1
      }
    }' >"$text_corpus"
  fi
  head -c "$1" "$text_corpus"
}

# damaged_entry_is_reported METHOD: damage in the packed data of the second
# of two entries packed with METHOD is reported as corrupt (exit code 3),
# and the first entry still extracts.
damaged_entry_is_reported() {
  printf 'first file\n' >one.txt
  text 200000 >two.txt
  "$vnkpack" create -q -m "$1" damaged.vnk one.txt two.txt || fail "damaged: vnkpack"
  local size code
  size=$(stat -c %s damaged.vnk)
  printf '\xff\x00\xff\x00' | dd of=damaged.vnk bs=1 seek=$((size - 3000)) conv=notrunc status=none
  "$vnkx" -q -o out-damaged damaged.vnk >/dev/null 2>err.log
  code=$?
  [ "$code" -eq 3 ] || fail "damaged: exit code $code, expected 3"
  grep -q "two.txt" err.log || fail "damaged: two.txt not reported: $(cat err.log)"
  cmp -s one.txt out-damaged/one.txt || fail "damaged: one.txt not extracted"
}
