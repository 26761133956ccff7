/* Start-up code and interrupt handlers of the DOS .COM programs.

   DOS loads the image at offset 100h with CS = DS = ES = SS = the PSP's
   segment and SP near the segment's top. The compiled code is 32-bit code
   with operand-size prefixes (g++ -m16): it needs a 386, and ESP's high half
   clear. The handlers run with DS unknown, so they touch only %cs: data. */
    .include "startshared.inc"

    .code16
    .section .startup, "ax"
    .globl comStart
comStart:
    cld
    /* Tell a 386 from an 8086 (flags bits 12-15 stuck set) and a 286 in
       real mode (stuck clear). */
    pushfw
    popw %ax
    movw %ax, %cx
    orw $0xF000, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    pushw %cx
    popfw
    andw $0xF000, %ax
    jz .LnoCpu
    cmpw $0xF000, %ax
    je .LnoCpu
    checkDosAndMemory noDos, noMemory
    movw %sp, %cs:stackTop
    clearBss
    movzwl %sp, %esp
    calll comMain           /* sets up the handlers, runs the program, exits */
.LnoCpu:
    movw $cpuMessage, %dx
    jmp refuseStart
    refusals

stackTop: .word 0xFFFE      /* where DOS put the stack: the top of our memory */

cpuMessage:    .ascii "This program needs an 80386 or later.\r\n$"
    startMessages

/* INT 0 and INT 6: a fault in the program's own code. */
    faultReport
    movzwl %sp, %esp
    pushl $exitOwnFault
    calll comExit

/* INT 23h: Ctrl-C or Ctrl-Break. */
    ctrlCHandler
    movzwl %sp, %esp
    calll comBreakExit

    rememberingHandlers

    .section .note.GNU-stack, "", @progbits
