# What the tests of an installation share; source it with the build folder,
# the source folder and, to install one component alone, its name. Sets
# build, source and a work folder (removed on exit), installs the build into
# "$work/prefix" (or ends the test with the install's output), and gives
# `fail`, which counts in `failures`.
source "$(dirname "${BASH_SOURCE[0]}")/scratch_folder.sh"
build=$(realpath "$1")
source=$(realpath "$2")

cmake --install "$build" ${3:+--component "$3"} --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
