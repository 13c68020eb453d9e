; The installer of markview for Windows, for the user who runs it (no administrator rights): puts
; markview.exe, its read-me and licence in the user's programs folder, a Start-menu entry that
; starts it in the user's home folder, and an uninstaller that takes all of it away again.
; Built by scripts/package-windows.sh:
;   makensis -DVERSION=... -DPACKAGE=folder -DOUTFILE=file -DICON=the program's .ico
!ifndef VERSION | PACKAGE | OUTFILE | ICON
  !error "VERSION, PACKAGE, OUTFILE and ICON must be defined"
!endif

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
Name "markview ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\markview"
; The installer and the uninstaller show the program's own icon.
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails show

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\markview"
!define SHORTCUT "$SMPROGRAMS\markview.lnk"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "markview"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${PACKAGE}\markview.exe"
  File "${PACKAGE}\README.txt"
  File "${PACKAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The program shows 1.txt of the folder it starts in: from the menu, the user's home folder.
  SetOutPath "$PROFILE"
  CreateShortCut "${SHORTCUT}" "$INSTDIR\markview.exe" "" "$INSTDIR\markview.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "markview"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\markview.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\markview.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The installer may have made the user's programs folder for it; gone again once empty.
  RMDir "$LOCALAPPDATA\Programs"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
