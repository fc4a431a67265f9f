# tesq-batch --mpi under mpirun with 4 ranks on this machine (loopback only):
# the table equals that of a one-machine run but for the seconds.
source "$(dirname "$0")/lib.sh"
if [ "$MPI_BUILT" != yes ] || ! command -v mpirun > /dev/null; then
  echo "tesq-batch is built without MPI (or mpirun is missing): MPI test skipped"
  exit 77
fi
"$BATCH" --all 2:2,1 -j 4 --out single "$HERE/fixtures/two" 2> err || fail "single run: exit status $?"
# mpirun refuses to start as root unless told that this is meant.
if [ "$(id -u)" = 0 ]; then
  export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
fi
# OpenMPI keeps allocations of its own plugins past MPI_Finalize; in a sanitizer
# build the leak check of the MPI runs would report those. The same code runs
# with the leak check in the other tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export OMPI_MCA_btl=self,vader OMPI_MCA_btl_tcp_if_include=lo OMPI_MCA_oob_tcp_if_include=lo
timeout 240 mpirun --oversubscribe -n 4 "$BATCH" --mpi --all 2:2,1 --out mpi "$HERE/fixtures/two" > out 2> err ||
  { fail "mpirun: exit status $?"; cat out err | head -20; }
check "MPI table = one-machine table" "$(without_seconds single/results.tsv)" "$(without_seconds mpi/results.tsv)"
# One rank alone runs the algebras itself.
timeout 120 mpirun --oversubscribe -n 1 "$BATCH" --mpi --out mpi1 "$HERE/fixtures/two" > out 2> err ||
  fail "mpirun -n 1: exit status $?"
check "one rank" "$(without_seconds single/results.tsv | head -8)" "$(without_seconds mpi1/results.tsv)"
finish
