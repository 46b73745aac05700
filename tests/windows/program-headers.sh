#!/usr/bin/env bash
# Each Windows program runs from a folder that holds nothing else: it imports only DLLs that
# every Windows has (WinHttp is bound at run time, so that a missing one is reported, not fatal;
# bcrypt, the system's cryptography for signed posts, is there from Vista on; oleaut32 carries
# the strings and values COM's Task Scheduler takes).
#
#   system-imports.sh OBJDUMP PROGRAM.exe...
set -euo pipefail

objdump=$1
shift
status=0
for program in "$@"; do
  dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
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
