/* Start-up code and interrupt handlers of the 8086 DOS .COM programs, as
   platform/dos/start.S is for the 386 ones, for translated code: no CPU
   is refused, and the C++ they call takes its arguments in msp_r12.

   DOS loads the image at offset 100h with CS = DS = ES = SS = the PSP's
   segment and SP near the segment's top. The handlers run with DS
   unknown, so they touch only %cs: data. */
        .include "startshared.inc"

        .code16
        .arch   i8086,jumps
        .section .startup, "ax"
        .globl  comStart
comStart:
        cld
        checkDosAndMemory noDos, noMemory
        movw    %sp, %cs:stackTop
        clearBss
        call    comMain                 /* sets up the handlers, runs the program, exits */
        refusals

        /* The data, out of the code sections, which hold instructions only
           (the images' opcode scan reads them all as code). */
        .section .rodata
        startMessages
        .data
stackTop:       .word 0xFFFE
        .text

/* INT 0 and INT 6: a fault in the program's own code. (An 8086 has no
   INT 6: its undefined opcodes run as other instructions.) */
        faultReport
        movw    $exitOwnFault, msp_r12
        call    comExit

/* INT 23h: Ctrl-C or Ctrl-Break. */
        ctrlCHandler
        call    comBreakExit

        rememberingHandlers

        .section .note.GNU-stack, "", @progbits
