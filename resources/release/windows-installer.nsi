; The Windows installer: the VST3 plug-in into the common VST3 folder, the Standalone and the renderer into
; Program Files\Velmora\Corvane, a Start-menu entry, the licence texts and an uninstaller in Add/Remove Programs.
; scripts/package builds it with makensis and defines VERSION, STAGE (the staged Windows release), FILES (the
; file list it generates from STAGE) and OUTFILE.
;
; Silent: setup.exe /S installs every component; /COMPONENTS=plugin,standalone,renderer picks some.
; The uninstaller removes only what the installer wrote and the user left as it was: each installed file's
; time is kept in install-manifest.ini, a file changed since stays, and a folder is removed only when empty.

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include StrFunc.nsh
${StrStr}

!define PRODUCT "Velmora Corvane"
!define PUBLISHER "VELMORA"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define MANIFEST "$INSTDIR\install-manifest.ini"
!define VST3_FOLDER "$COMMONFILES64\VST3"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Velmora\Corvane"
RequestExecutionLevel admin
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "GPL-3.0-or-later"

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "$(WelcomeText)"
!define MUI_COMPONENTSPAGE_SMALLDESC
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString WelcomeText ${LANG_ENGLISH} "Setup installs ${PRODUCT} ${VERSION}, a stereo mastering dynamics processor:$\r$\n$\r$\n  - the VST3 plug-in, in the common VST3 folder$\r$\n  - the Standalone, with a Start-menu entry$\r$\n  - corvane-render, the command-line renderer$\r$\n$\r$\nYou choose the components and the folder on the next pages. Click Next to continue."
LangString WelcomeText ${LANG_JAPANESE} "${PRODUCT} ${VERSION}（ステレオ・マスタリング用ダイナミクス・プロセッサー）をインストールします。$\r$\n$\r$\n  - VST3 プラグイン（共通の VST3 フォルダー）$\r$\n  - スタンドアロン（スタートメニューに登録）$\r$\n  - corvane-render（コマンドラインのレンダラー）$\r$\n$\r$\n次のページで入れるものとフォルダーを選べます。「次へ」を押してください。"
LangString NamePlugin ${LANG_ENGLISH} "VST3 plug-in"
LangString NamePlugin ${LANG_JAPANESE} "VST3 プラグイン"
LangString NameStandalone ${LANG_ENGLISH} "Standalone"
LangString NameStandalone ${LANG_JAPANESE} "スタンドアロン"
LangString NameRenderer ${LANG_ENGLISH} "Renderer (corvane-render)"
LangString NameRenderer ${LANG_JAPANESE} "レンダラー (corvane-render)"
LangString DescPlugin ${LANG_ENGLISH} "Corvane for your DAW, in the common VST3 folder."
LangString DescPlugin ${LANG_JAPANESE} "DAW 用の Corvane。共通の VST3 フォルダーに入ります。"
LangString DescStandalone ${LANG_ENGLISH} "Corvane as a program of its own, with a Start-menu entry."
LangString DescStandalone ${LANG_JAPANESE} "単体で動く Corvane（スタートメニューに登録）。"
LangString DescRenderer ${LANG_ENGLISH} "The command-line renderer: files through Corvane, with a loudness report."
LangString DescRenderer ${LANG_JAPANESE} "コマンドラインのレンダラー。ファイルを Corvane で処理し、ラウドネスを報告します。"

; One installed file: written, then its time recorded so the uninstaller can tell whether the user changed it.
!macro CorvaneFile FOLDER SOURCE NAME
    SetOutPath "${FOLDER}"
    File "/oname=${NAME}" "${SOURCE}"
    GetFileTime "${FOLDER}\${NAME}" $R1 $R2
    WriteINIStr "${MANIFEST}" "files" "${FOLDER}\${NAME}" "$R1 $R2"
!macroend

; Removes an installed file only when it is still the one the installer wrote.
!macro CorvaneRemoveFile PATH
    ReadINIStr $R0 "${MANIFEST}" "files" "${PATH}"
    ${If} $R0 != ""
        ClearErrors
        GetFileTime "${PATH}" $R1 $R2
        ${IfNot} ${Errors}
        ${AndIf} $R0 == "$R1 $R2"
            Delete "${PATH}"
        ${EndIf}
    ${EndIf}
!macroend

!include "${FILES}"

; Always, first: the install folder with the licence texts, the uninstaller and the list of installed files.
Section "-Common"
    !insertmacro InstallCommon
    WriteUninstaller "$INSTDIR\uninstall.exe"
SectionEnd

Section "!$(NamePlugin)" SecPlugin
    !insertmacro InstallPlugin
SectionEnd

Section "$(NameStandalone)" SecStandalone
    !insertmacro InstallStandalone
    CreateShortcut "${SHORTCUT}" "$INSTDIR\${PRODUCT}.exe"
    GetFileTime "${SHORTCUT}" $R1 $R2
    WriteINIStr "${MANIFEST}" "files" "${SHORTCUT}" "$R1 $R2"
SectionEnd

Section "$(NameRenderer)" SecRenderer
    !insertmacro InstallRenderer
SectionEnd

; Always, after the components: the entry in Add/Remove Programs.
Section "-Register"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://velmora.audio"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $R0 $R1 $R2
    ${GetSize} "${VST3_FOLDER}\${PRODUCT}.vst3" "/S=0K" $R3 $R1 $R2
    IntOp $R0 $R0 + $R3
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $R0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecPlugin} $(DescPlugin)
    !insertmacro MUI_DESCRIPTION_TEXT ${SecStandalone} $(DescStandalone)
    !insertmacro MUI_DESCRIPTION_TEXT ${SecRenderer} $(DescRenderer)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; /COMPONENTS=a,b picks the components by name (plugin, standalone, renderer); without it all are installed.
!macro PickComponent LIST NAME SECTION
    ${StrStr} $R1 ",${LIST}," ",${NAME},"
    ${If} $R1 == ""
        SectionSetFlags ${SECTION} 0
    ${EndIf}
!macroend

Function .onInit
    SetShellVarContext all
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/COMPONENTS=" $R0
    ${IfNot} ${Errors}
        !insertmacro PickComponent $R0 "plugin" ${SecPlugin}
        !insertmacro PickComponent $R0 "standalone" ${SecStandalone}
        !insertmacro PickComponent $R0 "renderer" ${SecRenderer}
    ${EndIf}
FunctionEnd

Function un.onInit
    SetShellVarContext all
FunctionEnd

Section "Uninstall"
    !insertmacro RemovePlugin
    !insertmacro RemoveStandalone
    !insertmacro CorvaneRemoveFile "${SHORTCUT}"
    !insertmacro RemoveRenderer
    !insertmacro RemoveCommon
    Delete "$INSTDIR\uninstall.exe"
    Delete "${MANIFEST}"
    RMDir "$INSTDIR"
    ; The publisher's folder goes too when it is empty, but never a parent folder of the user's choosing.
    ${GetParent} "$INSTDIR" $R0
    ${GetFileName} $R0 $R1
    ${If} $R1 == "Velmora"
        RMDir $R0
    ${EndIf}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
