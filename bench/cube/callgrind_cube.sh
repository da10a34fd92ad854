# Sourced by the callgrind scripts: the plastic n^3 cube run once on one
# thread under callgrind in a temporary directory (left as the current one,
# the output in cg.out, valgrind's own in vg.txt).
#   callgrind_cube n zelk [valgrind options]
callgrind_cube() {
  n=$1
  zelk=$(realpath "$2")
  shift 2
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  python3 "$here/make_plastic_cube.py" "$n" 10 "$dir/pcube$n.dts" > /dev/null
  cd "$dir"
  FOR005=pcube$n.dts ZELK_BLAS_THREADS=1 ZELK_ELEMENT_THREADS=1 \
    valgrind --tool=callgrind --callgrind-out-file=cg.out "$@" "$zelk" > /dev/null 2> vg.txt
}
