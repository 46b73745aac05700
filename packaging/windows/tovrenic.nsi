; The Windows installer: Tovrenic and tovrenic-briefing (with its windowless form for the
; scheduled task) for the user who runs it, without an administrator, into
; %LOCALAPPDATA%\Programs\Tovrenic, with a Start-menu entry and an uninstaller (uninstall.exe)
; in the program's folder. Its last page offers to start Tovrenic; the uninstaller takes away the
; scheduled task that tovrenic-briefing --schedule may have made. Both run silently with /S.
;
;   makensis -DVERSION=0.1.0 -DPROGRAMS=build/windows-x86 -DOUTFILE=setup.exe tovrenic.nsi

Unicode true
!include "MUI2.nsh"
!include "FileFunc.nsh"

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef PROGRAMS
  !error "PROGRAMS (the Windows build folder) is not defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "tovrenic-${VERSION}-win32-setup.exe"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tovrenic"

Name "Tovrenic ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Tovrenic"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma

!define MUI_ICON "${PROGRAMS}/win32/tovrenic.ico"
!define MUI_UNICON "${PROGRAMS}/win32/tovrenic.ico"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The last page says where "生成文本" writes wx.txt, and offers to start Tovrenic.
!define MUI_FINISHPAGE_TEXT "Tovrenic 已安装到 $INSTDIR。$\r$\n$\r$\n点击“生成文本”时，wx.txt 写在这个文件夹里；开始菜单中的“Tovrenic 文件夹”可以打开它。"
!define MUI_FINISHPAGE_RUN "$INSTDIR\tovrenic.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "Tovrenic"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}/win32/tovrenic.exe"
  File "${PROGRAMS}/cli/tovrenic-briefing.exe"
  File "${PROGRAMS}/cli/tovrenic-briefingw.exe"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Tovrenic.lnk" "$INSTDIR\tovrenic.exe" "" "$INSTDIR\tovrenic.exe" 0
  ; The folder where wx.txt is written, opened by Explorer.
  CreateShortcut "$SMPROGRAMS\Tovrenic 文件夹.lnk" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tovrenic"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tovrenic"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tovrenic.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ; In KiB, as the Apps list shows it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; What the program wrote beside itself (wx.txt) is the user's and stays.
Section "Uninstall"
  SetShellVarContext current
  ; The scheduled task runs the program about to go: it goes first (nothing when there is none).
  ExecWait '"$INSTDIR\tovrenic-briefingw.exe" --schedule off'
  Delete "$INSTDIR\tovrenic-briefingw.exe"
  Delete "$SMPROGRAMS\Tovrenic.lnk"
  Delete "$SMPROGRAMS\Tovrenic 文件夹.lnk"
  Delete "$INSTDIR\tovrenic.exe"
  Delete "$INSTDIR\tovrenic-briefing.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
