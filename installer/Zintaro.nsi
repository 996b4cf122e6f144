; ZintaroSetup.exe: puts Zintaro on a Windows machine. The program and the uninstaller go into the Windows
; directory, the picture frame classes and the help banner into Orbenta\pictureFrames beside them, the starter
; library's template into its folder starter. Each user's own library lives in the user's application data folder;
; the program makes it at the user's first start (from the template, or from a library an earlier version kept here)
; and the installer never writes it. It registers the .pfa file type, the uninstall entry, and makes Zintaro the
; current screensaver. /S installs without a window.
;
; The build defines: OUTFILE (the installer to write), PROGRAMS (the folder with Zintaro.scr and Uninstaller.exe),
; ICON, FILES (an include with the macros ZT_CLASS_FILES, ZT_STARTER_FILES and ZT_STARTER_IMAGES), GUIDE (the
; user guide, which goes into the vendor's folder and is what the program's links open) and VENDOR (the vendor's
; folder below the Windows directory).

; ANSI, so that the installer runs on Windows 95 and 98 as the program does.
Unicode false
SetCompressor /SOLID lzma
!include "LogicLib.nsh"
!include "WinVer.nsh"
!include "${FILES}"

!define UNINSTALL_KEY "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Zintaro"
!define LIBRARY "$WINDIR\${VENDOR}\pictureFrames"
!define STARTER "${LIBRARY}\starter"
!define OPEN_COMMAND '"$WINDIR\Zintaro.scr" -f "%1"'
!define MIME_TYPE "application/x-ztr-pfa"

Name "Zintaro"
Caption "Zintaro Setup"
BrandingText "Orbenta Zintaro"
OutFile "${OUTFILE}"
Icon "${ICON}"
; Zintaro lives in the Windows directory wherever that is; there is nothing to choose.
InstallDir "$WINDIR"
RequestExecutionLevel admin
XPStyle on
ShowInstDetails show
InstallColors /windows
CompletedText "Zintaro is installed"

Page instfiles

Section "Zintaro"
  SetOutPath "$WINDIR"
  File "${PROGRAMS}\Zintaro.scr"
  File "${PROGRAMS}\Uninstaller.exe"

  SetOutPath "$WINDIR\${VENDOR}"
  File "${GUIDE}"

  SetOutPath "${LIBRARY}"
  !insertmacro ZT_CLASS_FILES
  Call InstallStarterLibrary

  Call RegisterFileType
  Call RegisterUninstallEntry
  Call MakeCurrentScreensaver
SectionEnd

; The template is the product's and is replaced whole. A library an earlier version kept in ${LIBRARY} itself is
; not touched: the program carries it over into the user's folder.
Function InstallStarterLibrary
  RMDir /r "${STARTER}"
  SetOutPath "${STARTER}"
  !insertmacro ZT_STARTER_FILES
  SetOutPath "${STARTER}\images"
  !insertmacro ZT_STARTER_IMAGES
FunctionEnd

; A received picture frame archive opens with the program's -f switch.
Function RegisterFileType
  WriteRegStr HKCR ".pfa" "" "pfa_auto_file"
  WriteRegStr HKCR ".pfa" "Content Type" "${MIME_TYPE}"
  WriteRegStr HKCR "pfa_auto_file" "" "Zintaro Picture Frame"
  WriteRegStr HKCR "pfa_auto_file\DefaultIcon" "" "$WINDIR\Zintaro.scr,0"
  WriteRegStr HKCR "pfa_auto_file\shell\open\command" "" '${OPEN_COMMAND}'
  WriteRegStr HKCR "MIME\Database\Content Type\${MIME_TYPE}" "Extension" ".pfa"
  WriteRegStr HKCR "Applications\Zintaro.scr\shell\open\command" "" '${OPEN_COMMAND}'
  ; SHCNE_ASSOCCHANGED: the shell picks up the new type without a restart.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
FunctionEnd

Function RegisterUninstallEntry
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Zintaro"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$WINDIR\Uninstaller.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$WINDIR\Zintaro.scr,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Orbenta"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
FunctionEnd

; The same registration the program makes at every normal exit: its short path as SCRNSAVE.EXE, in the registry
; on the NT family and in SYSTEM.INI otherwise, then the system's screensaver switched on.
Function MakeCurrentScreensaver
  ClearErrors
  GetFullPathName /SHORT $0 "$WINDIR\Zintaro.scr"
  ${If} ${Errors}
  ${OrIf} $0 == ""
    Return
  ${EndIf}
  ${If} ${IsNT}
    WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "$0"
  ${Else}
    WriteINIStr "$WINDIR\SYSTEM.INI" "boot" "SCRNSAVE.EXE" "$0"
  ${EndIf}
  ; SPI_SETSCREENSAVEACTIVE, neither broadcast nor written to the profile, as the program does it.
  System::Call 'user32::SystemParametersInfoA(i 17, i 1, p 0, i 0)'
FunctionEnd
