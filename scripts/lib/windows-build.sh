# Builds VelmoraDemo.exe, the end-to-end tests' driver and fixture and the
# Wine benchmark program with the windows preset's settings, in DIR. Sourced
# by scripts/run and scripts/bench.
build_windows_programs() {  # build_windows_programs DIR
  cmake --preset windows -B "$1" >/dev/null
  cmake --build "$1" -j"$(nproc)" --target VelmoraDemo velmora_driver velmora_fixture velmora_wine_bench
}
