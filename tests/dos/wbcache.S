# WBCACHE.COM: a resident test tool for the FreeDOS tier, a stand-in for a
# write-behind disk cache such as SMARTDRV's. It hooks int 13h and holds
# the sectors written to the first hard disk (drive 80h, by the extended
# write, 43h, or by cylinder, head and sector, 03h) in memory instead of
# writing them: a read (42h, 02h) sees them, disk reset (int 21h 0Dh)
# writes them all out before it returns, and when its slots are full it
# writes out the one with the highest sector number first: an order of
# its own, not the order they came in. A power cut loses what it holds.
        .include "dostools.inc"
        .arch   i386,jumps

        .set    slotCount, 24
        .set    freeSlot, 0xFFFFFFFF

_start:
        jmp     install

oldInt13:   .long 0
oldInt21:   .long 0
function:   .byte 0                     # the read's or write's, as it came
heads:      .long 0                     # the disk's geometry, as the BIOS gives it
sectorsPerTrack: .long 0
# The packet the cache writes a slot out with: 16 bytes, one sector.
outPacket:  .byte 16, 0
            .word 1
outOffset:  .word 0
outSegment: .word 0
outSector:  .long 0, 0
slotSectors: .fill slotCount, 4, freeSlot

int21Handler:
        cmpb    $0x0D, %ah
        je      diskReset
        ljmp    *%cs:oldInt21
diskReset:
        pushf
        lcall   *%cs:oldInt21           # DOS writes its own buffers first, into the cache
        call    writeAll
        iret

int13Handler:
        cmpb    $0x80, %dl
        jne     chain13
        cmpb    $0x43, %ah
        je      anyWrite
        cmpb    $0x42, %ah
        je      anyRead
        cmpb    $0x03, %ah
        je      anyWrite
        cmpb    $0x02, %ah
        je      anyRead
chain13:
        ljmp    *%cs:oldInt13

# A read: from the disk first (the BIOS keeps CX, DX, ES:BX and DS:SI, and
# AL is the count it read).
anyRead:
        movb    %ah, %cs:function
        pushf
        lcall   *%cs:oldInt13
        jc      readDone
        pushal
        pushw   %es
        pushw   %ds
        call    requestOfEither
# A read from the disk has filled the buffer: every sector the cache holds
# goes over it.
readSectors:
        call    findSlot
        jc      readNext
        pushw   %ds
        pushw   %si
        pushw   %di
        pushw   %cx
        call    slotAddress             # DS:SI the slot, ES:DI the request's buffer
        movw    $256, %cx
        cld
        rep movsw
        popw    %cx
        popw    %di
        popw    %si
        popw    %ds
readNext:
        call    nextSector
        jnz     readSectors
        popw    %ds
        popw    %es
        popal
        clc
readDone:
        retf    $2                      # with the flags the read left

anyWrite:
        movb    %ah, %cs:function
        pushal
        pushw   %es
        pushw   %ds
        call    requestOfEither
# A write: each sector into its slot, none to the disk.
writeSectors:
        call    findSlot
        jnc     haveSlot
        call    takeSlot
haveSlot:
        pushw   %ds
        pushw   %es
        pushw   %di
        pushw   %cx
        pushw   %es
        popw    %ds
        movw    %di, %si                # DS:SI the request's buffer
        pushw   %cs
        popw    %es
        movw    %bp, %di
        shlw    $9, %di
        addw    $slots, %di             # ES:DI the slot
        movw    $256, %cx
        cld
        rep movsw
        popw    %cx
        popw    %di
        popw    %es
        popw    %ds
        call    nextSector
        jnz     writeSectors
        popw    %ds
        popw    %es
        popal
        xorb    %ah, %ah                # done; AL (03h: the count) as given
        clc
        retf    $2

# From CX, DH and AL of a request by cylinder, head and sector, and its
# buffer at ES:BX: ES:DI the buffer, EDX the first sector's number, CX the
# count.
sectorRequestOf:
        movzbl  %al, %esi               # the count
        movzbl  %ch, %eax
        movb    %cl, %ah
        shrb    $6, %ah                 # the cylinder, 10 bits
        movzbl  %dh, %edx
        imull   %cs:heads, %eax
        addl    %edx, %eax
        imull   %cs:sectorsPerTrack, %eax
        andl    $0x3F, %ecx
        decl    %ecx
        addl    %ecx, %eax
        movl    %eax, %edx
        movw    %si, %cx
        movw    %bx, %di
        ret

# The request of function's kind: by its packet (42h, 43h) or by
# cylinder, head and sector.
requestOfEither:
        testb   $0x40, %cs:function
        jz      sectorRequestOf
# From the packet at DS:SI: ES:DI the buffer, EDX the first sector, CX the
# count.
requestOf:
        movw    2(%si), %cx
        lesw    4(%si), %di
        movl    8(%si), %edx
        ret

# The next sector of the request: ES advanced by a sector, EDX + 1, CX - 1
# (ZF when none is left).
nextSector:
        movw    %es, %ax
        addw    $32, %ax
        movw    %ax, %es
        incl    %edx
        decw    %cx
        ret

# CF clear and BP the slot that holds sector EDX, else CF set.
findSlot:
        xorl    %ebp, %ebp              # a slot's number, used as 32 bits
findNext:
        cmpl    %cs:slotSectors(,%ebp,4), %edx
        je      found
        incw    %bp
        cmpw    $slotCount, %bp
        jb      findNext
        stc
        ret
found:
        clc
        ret

# BP a free slot for sector EDX: when none is free, the slot with the
# highest sector is written out and taken.
takeSlot:
        xorl    %ebp, %ebp
        xorw    %bx, %bx
        xorl    %eax, %eax
takeNext:
        movl    %cs:slotSectors(,%ebp,4), %esi
        cmpl    $freeSlot, %esi
        je      taken
        cmpl    %eax, %esi
        jb      takeLower
        movl    %esi, %eax
        movw    %bp, %bx
takeLower:
        incw    %bp
        cmpw    $slotCount, %bp
        jb      takeNext
        movw    %bx, %bp
        call    writeSlot
taken:
        movl    %edx, %cs:slotSectors(,%ebp,4)
        ret

# DS:SI = slot BP's bytes.
slotAddress:
        pushw   %cs
        popw    %ds
        movw    %bp, %si
        shlw    $9, %si
        addw    $slots, %si
        ret

# Writes slot BP out to the disk and frees it. Every register is kept.
writeSlot:
        pushal
        pushw   %ds
        pushw   %cs
        popw    %ds
        movl    slotSectors(,%ebp,4), %eax
        movl    %eax, outSector
        movw    %cs, outSegment
        movw    %bp, %ax
        shlw    $9, %ax
        addw    $slots, %ax
        movw    %ax, outOffset
        movw    $outPacket, %si
        movw    $0x4300, %ax
        movb    $0x80, %dl
        pushf
        lcall   *%cs:oldInt13
        movl    $freeSlot, slotSectors(,%ebp,4)
        popw    %ds
        popal
        ret

# Writes every slot out.
writeAll:
        pushl   %ebp
        xorl    %ebp, %ebp
writeAllNext:
        cmpl    $freeSlot, %cs:slotSectors(,%ebp,4)
        je      writeAllSkip
        call    writeSlot
writeAllSkip:
        incw    %bp
        cmpw    $slotCount, %bp
        jb      writeAllNext
        popl    %ebp
        ret

        .p2align 4
slots:  .fill slotCount * 512, 1, 0

# Everything below is given back to DOS when the program stays resident.
install:
        movb    $0x08, %ah              # the first hard disk's geometry
        movb    $0x80, %dl
        int     $0x13
        movzbl  %dh, %eax
        incl    %eax
        movl    %eax, heads
        andl    $0x3F, %ecx
        movl    %ecx, sectorsPerTrack
        hookVector 0x13, oldInt13, int13Handler
        hookVector 0x21, oldInt21, int21Handler
        stayResident
