#!/usr/bin/env bash
# The Windows installer as a user meets it, under Wine on a private X display with a window
# manager: run silently (/S), it puts both programs, the uninstaller and a Start-menu entry in
# place for the user alone; the program started from the Start menu shows its window, writes
# wx.txt beside itself on 生成文本 and ends with Esc and exit code 0; the uninstaller, also
# silent, takes everything away but the user's wx.txt.
#
#   installer_e2e.sh BUILD_FOLDER     (WINEPREFIX: the run's prefix, copied for this test)
#
# The checks wait_for runs tell what they saw instead in its variable seen:
# shellcheck disable=SC2034
set -euo pipefail

build=$1
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib/headless.sh
source "$here/lib/headless.sh"
# shellcheck source=../lib/window.sh
source "$here/lib/window.sh"
# shellcheck source=../lib/wine.sh
source "$here/lib/wine.sh"

installer=$(find "$build" -maxdepth 1 -name 'tovrenic-*-setup.exe' | head -n 1)
[[ -n $installer ]] || fail "no installer in $build (cmake --build --target windows_packages)"

headless_start
headless_start_wm
work=$headless_dir
wine_own_prefix "$work"

user_dir=$WINEPREFIX/drive_c/users/$(id -un)
folder=$user_dir/AppData/Local/Programs/Tovrenic
shortcut=$user_dir/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Tovrenic.lnk
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tovrenic'

status=0
wine "$installer" /S || status=$?
wineserver -w
[[ $status == 0 ]] || fail "the installer ended with $status"
for file in tovrenic.exe tovrenic-briefing.exe tovrenic-briefingw.exe uninstall.exe; do
  [[ -f $folder/$file ]] || fail "not installed: $file"
done
[[ -f $shortcut ]] || fail "no Start-menu entry"
[[ -f ${shortcut%Tovrenic.lnk}Tovrenic\ 文件夹.lnk ]] || fail "no Start-menu entry for the program's folder"
for value in QuietUninstallString DisplayVersion Publisher DisplayIcon EstimatedSize InstallLocation; do
  wine reg query "$key" /v "$value" >/dev/null 2>&1 || fail "the uninstall entry has no $value"
done
size=$(wine reg query "$key" /v EstimatedSize 2>/dev/null | sed -n 's/.*REG_DWORD[[:space:]]*0x//p' | tr -d '\r')
(($((16#${size:-0})) > 1000)) || fail "EstimatedSize is not the installed size in KiB: ${size:-none}"

# Started as the Start menu starts it, through its entry; start hands it over and is done.
headless_launch wine start "C:\\users\\$(id -un)\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Tovrenic.lnk"
app_pid=
window=$(headless_wait_window '^Tovrenic  ')
window_write_report "$window"
wait_for 30 "wx.txt beside the installed program" file_present "$folder/wx.txt"
window_startup_report | cmp -s - "$folder/wx.txt" || fail "wx.txt is not the report of a fresh start"
headless_press "$window" Escape
headless_wait_unmapped "$window"
program_ended() {
  ! pgrep -f 'Tovrenic.tovrenic\.exe' >/dev/null && return 0
  seen="tovrenic.exe still runs"
  return 1
}
wait_for 30 "the program to end" program_ended

# A daily task made by the installed command, which the uninstaller takes away with the program.
tasks=$(wine_task_folder)
wine_start_task_scheduler
wine "$folder/tovrenic-briefing.exe" --schedule 06:45 >/dev/null 2>&1 </dev/null ||
  fail "the installed command made no task"
[[ -f "$tasks/Tovrenic briefing" ]] || fail "no task in $tasks"

wine "$folder/uninstall.exe" /S
uninstalled() {
  [[ ! -e $folder/tovrenic.exe && ! -e $folder/tovrenic-briefingw.exe &&
    ! -e $folder/uninstall.exe && ! -e $shortcut && ! -e "${shortcut%Tovrenic.lnk}Tovrenic 文件夹.lnk" &&
    ! -e "$tasks/Tovrenic briefing" ]] && return 0
  seen="still there: $(find "$folder" "$tasks" -mindepth 1 -printf '%f ' 2>/dev/null)"
  return 1
}
wait_for 60 "the uninstaller to take the program away" uninstalled
wineserver -w
! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstall entry stayed"
[[ -f $folder/wx.txt ]] || fail "the user's wx.txt went with the program"

echo "installer_e2e: all checks passed"
