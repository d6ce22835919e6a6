; The Windows installer: one program for the whole machine, under Program Files.
;   makensis -DVERSION=1.2.3 -DEXE=path\orvalune-watcher.exe -DICON=path\icon.ico
;            -DDOCS=dir -DPAGE_BMP=path\page.bmp -DOUTFILE=path\setup.exe installer.nsi
; DOCS holds LICENSE.txt, THIRD-PARTY-NOTICES.txt and README.txt, installed
; beside the program; PAGE_BMP is the Welcome and Finish pages' 164x314 picture.
; Installs Start-menu entries for the program and its README, optionally
; starts the program at every login (checked by default), and registers an
; uninstaller with Apps & features.
; Silent: setup.exe /S (with start at login), uninstall.exe /S (keeps the data
; folder; add /REMOVEDATA to delete it too).

; A 64-bit installer for a 64-bit program: Windows runs it natively (and Wine
; without its 32-bit half), and it sees the 64-bit registry and Program Files.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define NAME "ORVALUNE WATCHER"
!define PUBLISHER "Orvalune"
!define EXE_NAME "orvalune-watcher.exe"
!define DATA_DIR "OrvaluneWatcher"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvaluneWatcher"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "OrvaluneWatcher"
!define README_LINK "$SMPROGRAMS\${NAME} Read Me.lnk"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\OrvaluneWatcher"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${NAME} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${PAGE_BMP}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${PAGE_BMP}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${NAME} now"
!define MUI_FINISHPAGE_RUN_FUNCTION StartAsUser
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${DOCS}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A running copy holds its executable open: end it before replacing or
; removing the file (it saves nothing at exit, so nothing is lost).
!macro END_RUNNING
  nsExec::Exec 'taskkill /F /IM ${EXE_NAME}'
  Pop $0
!macroend

; Note: started through Explorer instead of directly, so it runs as the user
; and not with the installer's administrator rights.
Function StartAsUser
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\${EXE_NAME}"'
FunctionEnd

Function .onInit
  SetShellVarContext all
FunctionEnd

Section "${NAME}" SecProgram
  SectionIn RO
  !insertmacro END_RUNNING
  SetOutPath "$INSTDIR"
  File "/oname=${EXE_NAME}" "${EXE}"
  File "${DOCS}/LICENSE.txt"
  File "${DOCS}/THIRD-PARTY-NOTICES.txt"
  File "${DOCS}/README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The data folder is shared by everyone who logs in: made here, writable by
  ; all users, so no copy of the program finds it owned by another account
  ; (a failure leaves the folder to the first copy that starts).
  CreateDirectory "$APPDATA\${DATA_DIR}"
  nsExec::Exec 'icacls "$APPDATA\${DATA_DIR}" /grant *S-1-5-32-545:(OI)(CI)M'
  Pop $0

  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\${EXE_NAME}"
  CreateShortcut "${README_LINK}" "$INSTDIR\README.txt"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE_NAME},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Start at login" SecAutostart
  WriteRegStr HKLM "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\${EXE_NAME}"'
SectionEnd

; Installing again without start at login takes back an earlier choice.
Section "-forget autostart"
  ${IfNot} ${SectionIsSelected} ${SecAutostart}
    DeleteRegValue HKLM "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "The program, its licence, notices and README, and their Start-menu entries."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecAutostart} "Start ${NAME} whenever someone logs in."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "un.${NAME}" UnSecProgram
  SectionIn RO
  !insertmacro END_RUNNING
  DeleteRegValue HKLM "${RUN_KEY}" "${RUN_VALUE}"
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "${README_LINK}"
  Delete "$INSTDIR\${EXE_NAME}"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; Off unless asked for: the log and the pattern database are the user's.
; Note: a short name, said in full by its description: the components list
; cuts a longer one off at its edge.
Section /o "un.My data" SecData
  RMDir /r "$APPDATA\${DATA_DIR}"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecProgram} "The program, its Start-menu and login entries."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecData} "Also delete the event log and the pattern database in $APPDATA\${DATA_DIR}. Left unticked, they stay for a later install."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

; After the sections: it selects one of them.
Function un.onInit
  SetShellVarContext all
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEDATA" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecData}
  ${EndIf}
FunctionEnd
