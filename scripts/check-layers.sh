#!/usr/bin/env bash
# Checks the layers' include rules: the program sees only the platform of the machine (no
# header that controls or inspects the machine, nothing of a host or of the command line), and
# the machine includes nothing of the program, the hosts or the shared utilities.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
program_folders=(src/driver src/data src/screen src/dosenv src/vga src/viewer)
# What a DOS program has: interrupts, ports, memory, its run time and console, typed calls.
allowed='src/pc/(platform|regs|memory|run_time|console|bios_calls|dos_calls)\.h'
while IFS= read -r line; do
  echo "the program includes more than the platform: $line"
  status=1
done < <(grep -rnE '#include "src/(pc|host|app|common)/' "${program_folders[@]}" |
           grep -vE "#include \"$allowed\"" || true)
while IFS= read -r line; do
  echo "the machine includes another layer: $line"
  status=1
done < <(grep -rnE '#include "src/' src/pc | grep -vE '#include "src/pc/' || true)
exit $status
