; The program's installer for one Windows user: no administrator needed, as a
; store keeper's account usually has none. scripts/windows builds it with
;   makensis -DVERSION=… -DSTAGE=<the zip's folder> -DOUTFILE=<setup.exe>
;            -DINSTALLED=<a list of Delete and RMDir lines, one per staged file and folder>
; 64-bit, as the program is: it runs wherever the program does (a Wine
; without its 32-bit part too).
Target amd64-unicode
!include "MUI2.nsh"

Name "wWmsXQ ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\wWmsXQ"
InstallDirRegKey HKCU "Software\wWmsXQ" "InstallDir"
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\wWmsXQ"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Romanian"
!insertmacro MUI_LANGUAGE "English"

Section "wWmsXQ"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  ; A newer version replaces every file of the older one.
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\wWmsXQ.lnk" "$INSTDIR\wWmsXQ.exe"
  WriteRegStr HKCU "Software\wWmsXQ" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "wWmsXQ"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\wWmsXQ.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what was installed goes, whatever folder the user chose. The
; settings, the saved login and the sounds in %APPDATA% are the user's: they
; stay.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\wWmsXQ.lnk"
  !include "${INSTALLED}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\wWmsXQ"
SectionEnd
