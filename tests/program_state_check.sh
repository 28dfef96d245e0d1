#!/bin/sh
# Fails when the program's library defines a variable of its own in a
# writable section: all of a run's state belongs in its Program, so that two
# runs share nothing. Read-only tables (.rodata, .data.rel.ro) are fine, and
# so are the compiler's references for exception handling (DW.ref.*).
# Usage: program_state_check.sh NM LIBRARY
nm=$1
library=$2
found=$("$nm" -f sysv "$library" | awk -F'|' '
  {
    name = $1; gsub(/ +$/, "", name); section = $7; gsub(/^ +| +$/, "", section)
  }
  section ~ /^\.(data|bss|tdata|tbss)/ && section !~ /^\.data\.rel\.ro/ && name !~ /^DW\.ref\./ && name != "" {
    print "  " name " in " section
  }')
if [ -n "$found" ]; then
  echo "writable variables in $library:"
  echo "$found"
  exit 1
fi
echo "no writable variable in $library"
