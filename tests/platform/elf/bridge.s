@ A forwarder to each platform call whose arguments or results are in the image's byte order:
@ the bridge's tests call via_NAME with arguments they laid out in the image's memory.
        .syntax unified
        .arm

        .text
        .global Lib
Lib:    mov     r0, #0
        bx      lr

        .macro via name
        .text
        .global via_\name
via_\name:
        b       \name
        .endm

        via APP_Register
        via APP_Start
        via APP_UtilUISDialogDelete
        via AhiDispSurfGet
        via AhiDrawClipDstSet
        via AhiDrawClipSrcSet
        via AhiDrawLines
        via AhiDrawSpans
        via AhiDrawBitBlt
        via AhiDrawChar
        via UIS_CreateColorCanvas
        via UIS_CreateCharacterEditor
        via UIS_CanvasSetForegroundColor
        via UIS_CanvasSetFillColor
        via DL_FsSGetFileSize
        via DL_FsOpenFile
        via DL_FsReadFile
        via DL_FsWriteFile
        via DL_FsCloseFile
        via DRM_CreateResource
        via DRM_GetCurrentLanguage
        via DL_ClkGetTime
        via suAllocMem
        via u_atou
        via u_utoa
        via u_ltou
        via u_strlen
        via u_strcat
        via u_strcpy
        via strlen
        via PFprintf
