# LOCKS.COM, a resident test tool for the DOS tiers: a stand-in for SHARE's
# region locks (int 21h function 5Ch), which neither DOSBox nor the FreeDOS
# boot floppy has, so that the DOS build's lock path runs.
#
#     LOCKS N     stays resident. The first N lock calls find the region
#                 held elsewhere (error 21h); after them a lock is granted
#                 unless another handle holds it. An unlock of a handle
#                 that holds no lock is error 21h, as with SHARE. N = 65535
#                 holds it for ever. Every wait for the next timer tick ends
#                 at once: each time-slice release (int 2Fh, AX = 1680h)
#                 moves the BIOS tick count on, so a minute of attempts
#                 takes no time.
#     LOCKS LOG   writes LOCKS.LOG: the number of lock calls (a word), the
#                 number of entries (a word), then one entry of seven words
#                 per lock or unlock call (failed ones only while the log
#                 is less than half full), per close of a handle that ever
#                 held a lock, and per program end (4Ch): AX, BX, CX, DX,
#                 SI, DI as the program gave them, and the handles holding
#                 the lock afterwards (a bit each, handles 0 to 15).
        .include "dostools.inc"
_start:
        jmp     install

oldVector21:    .long 0
oldVector2F:    .long 0
heldLeft:       .word 0         # lock calls still to find the region held
holders:        .word 0         # handles that hold the lock, a bit each
everLocked:     .word 0         # handles that ever held it
lockCalls:      .word 0
entries:        .word 0
        .set    entrySize, 14
        .set    entryLimit, 64
log:            .space entrySize * entryLimit

# Appends AX BX CX DX SI DI (as on entry, saved on the stack by the caller
# with saveRegisters) and the holders to the log, if there is room. CX, DX
# and SI are changed: the caller restores them.
logEntry:
        pushw   %bp
        movw    %sp, %bp
        pushw   %di
        pushw   %ax
        movw    %cs:entries, %ax
        cmpw    $entryLimit, %ax
        jae     logFull
        movw    $entrySize, %di
        mulw    %di                     # dx:ax = entries * entrySize (dx is saved by the caller)
        movw    %ax, %di
        addw    $log, %di
        movw    %bp, %si                # AX at 14(%bp), then down to DI at 4(%bp)
        addw    $14, %si
        movw    $6, %cx
logWord:
        movw    %ss:(%si), %ax
        movw    %ax, %cs:(%di)
        subw    $2, %si
        addw    $2, %di
        loop    logWord
        movw    %cs:holders, %ax
        movw    %ax, %cs:(%di)
        incw    %cs:entries
logFull:
        popw    %ax
        popw    %di
        popw    %bp
        ret

# The bit of handle BX in AX (0 for a handle above 15).
handleBit:
        pushw   %cx
        xorw    %ax, %ax
        cmpw    $16, %bx
        jae     handleBitDone
        movw    %bx, %cx
        incw    %ax
        shlw    %cl, %ax
handleBitDone:
        popw    %cx
        ret

handler21:
        cmpb    $0x5C, %ah
        je      regionCall
        cmpb    $0x3E, %ah
        je      closeCall
        cmpb    $0x4C, %ah
        je      exitCall
chain21:
        ljmp    *%cs:oldVector21

closeCall:
        pushw   %ax
        call    handleBit
        testw   %ax, %cs:everLocked
        popw    %ax
        jz      chain21
        jmp     logAndChain
exitCall:
logAndChain:
        saveRegisters
        call    logEntry
        restoreRegisters
        jmp     chain21

regionCall:
        cmpb    $0xFF, %al
        je      giveLog
        saveRegisters                   # as the program gave them, for the log
        movb    %al, %dl                # the subfunction
        call    handleBit               # ax = this handle's bit
        movw    %ax, %si
        cmpb    $0, %dl
        je      lockRegion
        cmpb    $1, %dl
        je      unlockRegion
        movw    $1, %ax                 # invalid function
        jmp     failed
lockRegion:
        incw    %cs:lockCalls
        cmpw    $0, %cs:heldLeft
        je      notHeldElsewhere
        cmpw    $0xFFFF, %cs:heldLeft
        je      heldElsewhere
        decw    %cs:heldLeft
heldElsewhere:
        movw    $0x21, %ax              # lock violation
        jmp     failed
notHeldElsewhere:
        movw    %si, %ax
        notw    %ax
        testw   %ax, %cs:holders        # another handle holds the byte
        jnz     heldElsewhere
        orw     %si, %cs:holders
        orw     %si, %cs:everLocked
        jmp     succeeded
unlockRegion:
        testw   %si, %cs:holders
        jz      heldElsewhere           # SHARE's answer for a region not locked
        notw    %si
        andw    %si, %cs:holders
succeeded:
        call    logEntry
        restoreRegisters
        clc
        lret    $2                      # the flags as they are now: carry clear
failed:
        cmpw    $entryLimit / 2, %cs:entries
        jae     failureCounted          # a minute of attempts leaves room for the end
        call    logEntry
failureCounted:
        popw    %di
        popw    %si
        popw    %dx
        popw    %cx
        popw    %bx
        addw    $2, %sp                 # AX gives the error
        stc
        lret    $2

giveLog:
        pushw   %cs
        popw    %es
        movw    $log, %bx
        movw    %cs:entries, %cx
        movw    %cs:lockCalls, %dx
        clc
        lret    $2

handler2F:
        cmpw    $0x1680, %ax
        jne     chain2F
        pushw   %ds
        pushw   %ax
        movw    $0x40, %ax
        movw    %ax, %ds
        incw    0x6C                    # the next timer tick, now
        popw    %ax
        popw    %ds
chain2F:
        ljmp    *%cs:oldVector2F

# Everything below is given back to DOS when the program stays resident.
install:
        movw    $0x81, %si
        call    skipBlanks
        cmpb    $'L', (%si)
        je      writeLog
        call    readDecimal             # the count, in decimal
        movw    %bx, heldLeft
        hookVector 0x21, oldVector21, handler21
        hookVector 0x2F, oldVector2F, handler2F
        stayResident

writeLog:
        movw    $0x5CFF, %ax
        int     $0x21                   # es:bx = the resident log, cx = entries, dx = lock calls
        jc      noResident
        movw    %cx, counts + 2
        movw    %dx, counts
        pushw   %es
        pushw   %bx
        movw    $0x3C00, %ax
        xorw    %cx, %cx
        movw    $logName, %dx
        int     $0x21
        jc      noResident
        movw    %ax, %bx
        movw    $0x4000, %ax
        movw    $4, %cx
        movw    $counts, %dx
        int     $0x21
        movw    counts + 2, %ax
        movw    $entrySize, %cx
        mulw    %cx
        movw    %ax, %cx
        popw    %dx
        popw    %ds                     # ds:dx = the resident log
        movw    $0x4000, %ax
        int     $0x21
        pushw   %cs
        popw    %ds
        movw    $0x3E00, %ax
        int     $0x21
        movw    $0x4C00, %ax
        int     $0x21
noResident:
        movw    $0x4C01, %ax
        int     $0x21


        tailRoutines

counts:     .word 0, 0
logName:    .asciz "LOCKS.LOG"
