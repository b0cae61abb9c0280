; The Windows installer, one for each architecture, made with makensis from a cross build's own
; artefacts (cmake/WindowsPackage.cmake passes the defines below). It puts
;   - the VST3 bundle into Common Files\VST3, where every VST3 host looks;
;   - the VST2 library into the folder the user chooses (the installation folder, so that a silent
;     installation takes it as /D=), by default Program Files\VSTPlugins;
;   - the standalone application (x64), the licence and the uninstaller into
;     Program Files\Orvane\Stillwave, with a Start-menu entry for the application;
; and registers the uninstaller with the system's list of installed programs. Uninstalling
; removes exactly those files and never the presets in Documents\Orvane\Stillwave.
;
; Defines: ARCH (x64 or x86), VERSION, OUTFILE, ICON, LICENSE_FILE, VST2_LIBRARY, VST3_BUNDLE and,
; for x64, STANDALONE.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh

!define PRODUCT "Stillwave"
!define PUBLISHER "Orvane Audio"

; The x64 installer is a 64-bit program, so the folders and the registry it sees are the 64-bit
; ones without redirection; the x86 one sees the 32-bit ones (Program Files (x86) and the 32-bit
; registry view on 64-bit Windows), where 32-bit plug-ins belong.
!if "${ARCH}" == "x64"
    Target amd64-unicode
    !define BITS "64-bit"
    !define PROGRAM_FILES "$PROGRAMFILES64"
    !define COMMON_FILES "$COMMONFILES64"
!else if "${ARCH}" == "x86"
    !define BITS "32-bit"
    !define PROGRAM_FILES "$PROGRAMFILES32"
    !define COMMON_FILES "$COMMONFILES32"
!else
    !error "ARCH must be x64 or x86"
!endif

!define PROGRAM_FOLDER "${PROGRAM_FILES}\Orvane\${PRODUCT}"
!define VST3_FOLDER "${COMMON_FILES}\VST3"
; Both architectures may be installed side by side, each with its own entry.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvane ${PRODUCT} ${ARCH}"

Name "${PRODUCT} (${BITS})"
OutFile "${OUTFILE}"
InstallDir "${PROGRAM_FILES}\VSTPlugins"
; Installing again offers the folder chosen the last time.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "Vst2Folder"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} (${BITS}) installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GPL-3.0-or-later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!define MUI_PAGE_HEADER_TEXT "VST2 plug-in folder"
!define MUI_PAGE_HEADER_SUBTEXT "Choose where the VST2 plug-in goes."
!define MUI_DIRECTORYPAGE_TEXT_TOP "The VST3 plug-in goes into $\"${VST3_FOLDER}$\", where every VST3 host finds it.$\r$\n$\r$\nFor hosts that load VST2 plug-ins, choose the folder your host scans for them (its plug-in settings show it)."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST2 plug-in folder"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Section "${PRODUCT}" SectionMain
    SetShellVarContext all

    ; An earlier installation into another VST2 folder leaves no second copy behind there.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst2Folder"
    ${If} $0 != ""
    ${AndIf} $0 != $INSTDIR
        Delete "$0\${PRODUCT}.dll"
        RMDir "$0"
    ${EndIf}

    SetOutPath "$INSTDIR"
    File "/oname=${PRODUCT}.dll" "${VST2_LIBRARY}"

    ; The bundle is replaced whole, so no file of an older version stays inside it.
    RMDir /r "${VST3_FOLDER}\${PRODUCT}.vst3"
    SetOutPath "${VST3_FOLDER}"
    File /r "${VST3_BUNDLE}"

    SetOutPath "${PROGRAM_FOLDER}"
    File "/oname=LICENSE.txt" "${LICENSE_FILE}"
!ifdef STANDALONE
    File "/oname=${PRODUCT}.exe" "${STANDALONE}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "${PROGRAM_FOLDER}\${PRODUCT}.exe"
!endif
    WriteUninstaller "${PROGRAM_FOLDER}\Uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} (${BITS})"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "${PROGRAM_FOLDER}\Uninstall.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" "$\"${PROGRAM_FOLDER}\Uninstall.exe$\""
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" "$\"${PROGRAM_FOLDER}\Uninstall.exe$\" /S"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "${PROGRAM_FOLDER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst2Folder" "$INSTDIR"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    SectionGetSize ${SectionMain} $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Removes what the installer put down, file by file; a folder goes only once it is empty, so
; nothing else a user keeps there is touched. The presets in Documents\Orvane\Stillwave are the
; user's own and stay, as does the application's settings file.
Section "Uninstall"
    SetShellVarContext all

    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst2Folder"
    ${If} $0 != ""
        Delete "$0\${PRODUCT}.dll"
        RMDir "$0"
    ${EndIf}

    RMDir /r "${VST3_FOLDER}\${PRODUCT}.vst3"
    RMDir "${VST3_FOLDER}"

!ifdef STANDALONE
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "${PROGRAM_FOLDER}\${PRODUCT}.exe"
!endif
    Delete "${PROGRAM_FOLDER}\LICENSE.txt"
    Delete "${PROGRAM_FOLDER}\Uninstall.exe"
    RMDir "${PROGRAM_FOLDER}"
    RMDir "${PROGRAM_FILES}\Orvane"

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
