#!/usr/bin/env bash
# What the Windows programs' headers say.
#
# Each runs from a folder that holds nothing else: it imports only DLLs that
# every Windows has (WinHttp is bound at run time, so that a missing one is reported, not fatal;
# bcrypt, the system's cryptography for signed posts, is there from Vista on; oleaut32 carries
# the strings and values COM's Task Scheduler takes).
#
# A 32-bit program is large-address-aware: on 64-bit Windows it has 4 GiB of address space, not
# 2, for the largest pages it accepts.
#
#   program-headers.sh OBJDUMP PROGRAM.exe...
set -euo pipefail

objdump=$1
shift
status=0
for program in "$@"; do
  headers=$("$objdump" -p "$program")
  if grep -q '(PE32)$' <<<"$headers" && ! grep -q '^[[:space:]]*large address aware$' <<<"$headers"; then
    echo "$program: a 32-bit program that is not large-address-aware"
    status=1
  fi
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
  [[ -n $dlls ]] || { echo "$program: no imports found"; status=1; }
  while read -r dll; do
    case ${dll,,} in
      kernel32.dll | user32.dll | gdi32.dll | shell32.dll | ole32.dll | oleaut32.dll | advapi32.dll | \
        msvcrt.dll | bcrypt.dll) ;;
      *)
        echo "$program imports $dll, which a bare Windows lacks"
        status=1
        ;;
    esac
  done <<<"$dlls"
done
exit "$status"
