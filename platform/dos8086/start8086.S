/* Start-up code and interrupt handlers of the 8086 DOS .COM programs, as
   platform/dos/start.S is for the 386 ones, for translated code: no CPU
   is refused, and the C++ they call takes its arguments in msp_r12.

   DOS loads the image at offset 100h with CS = DS = ES = SS = the PSP's
   segment and SP near the segment's top. The handlers run with DS
   unknown, so they touch only %cs: data. */
        .set    exitCannotRun, 254      /* DOS too old, or too little memory */
        .set    exitOwnFault, 200       /* a fault in the program's own code */
        .set    exitBreak, 255          /* Ctrl-C or Ctrl-Break */

        .code16
        .arch   i8086,jumps
        .section .startup, "ax"
        .globl  comStart
comStart:
        cld
        /* DOS 3.1 or later: create new file, region locks and TRUENAME are
           missing from DOS 2, which would meet them as confusing reports. */
        movb    $0x30, %ah
        int     $0x21
        cmpb    $3, %al
        jb      noDos
        ja      dosKnown
        cmpb    $10, %ah
        jb      noDos
dosKnown:
        /* DOS may have given less than 64 KiB: the stack must stay above .bss. */
        movw    $bssEnd, %ax
        addw    $0x1000, %ax
        cmpw    %ax, %sp
        jb      noMemory
        movw    %sp, %cs:stackTop
        movw    $bssStart, %di
        movw    $bssEnd, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        call    comMain                 /* sets up the handlers, runs the program, exits */
noDos:
        movw    $dosMessage, %dx
        jmp     refuseStart
noMemory:
        movw    $memoryMessage, %dx
refuseStart:
        movb    $0x09, %ah
        int     $0x21
        movw    $(0x4C00 | exitCannotRun), %ax
        int     $0x21

        /* The data, out of the code sections, which hold instructions only
           (the images' opcode scan reads them all as code). */
        .section .rodata
memoryMessage:  .ascii "Not enough memory.\r\n$"
dosMessage:     .ascii "This program needs DOS 3.1 or later.\r\n$"
divideMessage:  .ascii "\r\nInternal error: division by zero.\r\n$"
opcodeMessage:  .ascii "\r\nInternal error: invalid instruction.\r\n$"
        .data
stackTop:       .word 0xFFFE
        .text

/* INT 0 and INT 6: a fault in the program's own code. Say so and end,
   rather than hang. (An 8086 has no INT 6: its undefined opcodes run as
   other instructions.) */
        .globl  divideErrorHandler, invalidOpcodeHandler
divideErrorHandler:
        movw    $divideMessage, %dx
        jmp     crash
invalidOpcodeHandler:
        movw    $opcodeMessage, %dx
crash:
        pushw   %cs
        popw    %ds
        pushw   %cs
        popw    %es
        pushw   %cs
        popw    %ss
        movw    %cs:stackTop, %sp       /* whatever the stack held is of no use now */
        movb    $0x09, %ah
        int     $0x21
        movw    $exitOwnFault, msp_r12
        call    comExit

/* INT 23h: a Ctrl-C or Ctrl-Break that DOS acts on during a DOS call. DOS
   calls it with the program's own registers, so the program can end here. */
        .globl  ctrlCHandler
ctrlCHandler:
        pushw   %cs
        popw    %ds
        pushw   %cs
        popw    %es
        movw    $exitBreak, msp_r12
        call    comExit

/* INT 24h: a critical (device) error. Remember its code (the low byte of
   DI) and answer "fail", so the DOS call returns with carry set and no one
   is asked to abort, retry or fail. */
        .globl  criticalErrorHandler
criticalErrorHandler:
        movw    %di, %cs:criticalErrorCode
        movb    $1, %cs:criticalErrorPending
        movb    $3, %al
        iret

/* INT 1Bh, once the program defers Ctrl-Break: only remember it, and clear
   bit 7 of 40:71h, which FreeDOS polls on every int 21h call. */
        .globl  ctrlBreakHandler
ctrlBreakHandler:
        movb    $1, %cs:breakPending
        pushw   %ds
        pushw   %ax
        xorw    %ax, %ax
        movw    %ax, %ds
        andb    $0x7F, 0x471
        popw    %ax
        popw    %ds
        iret

        .section .note.GNU-stack, "", @progbits
