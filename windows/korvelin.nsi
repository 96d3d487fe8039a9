; The KORVELIN installer (make windows, tools/build_windows.sh): the game in Program Files, a
; Start menu entry, and an uninstaller in Windows' list of apps that removes the game and keeps
; the player's logbook (%APPDATA%\korvelin). The build gives VERSION, SOURCE (the folder the zip
; holds), ICON and OUTFILE; SOURCE\..\installed-files.nsh names each file the uninstaller removes.
; A 64-bit installer for a 64-bit game: it also runs where wine has no 32-bit side.
Target amd64-unicode
!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVELIN"

Name "KORVELIN"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\KORVELIN"
InstallDirRegKey HKLM "Software\KORVELIN" "InstallDir"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "KORVELIN"
VIAddVersionKey /LANG=1033 "FileDescription" "KORVELIN installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 The KORVELIN developers, MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\korvelin.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Play KORVELIN now"
!insertmacro MUI_PAGE_LICENSE "${SOURCE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "KORVELIN"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\KORVELIN.lnk" "$INSTDIR\korvelin.exe" "" "$INSTDIR\korvelin.exe" 0
  WriteRegStr HKLM "Software\KORVELIN" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "KORVELIN"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The KORVELIN developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korvelin.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only the files the installer put there: a folder the player chose may hold others. The
; player's logbook and screenshots are not in it and stay.
; The folder goes last, so that its going means the uninstall is done.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\KORVELIN.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\KORVELIN"
  !include "${SOURCE}\..\installed-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR\licences"
  RMDir "$INSTDIR"
SectionEnd
