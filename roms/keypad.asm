; Keypad tester.
;
; Shows the hexadecimal digit of every CHIP-8 key while that key reads as pressed, laid out like the
; hex keypad:
;
;     1 2 3 C
;     4 5 6 D
;     7 8 9 E
;     A 0 B F
;
; A short bar under each place marks where its digit appears. Every draw costs a frame, so a digit is
; drawn only when its key changes: XORed on when the key becomes pressed and XORed off again (the same
; sprite at the same place) when it is released.
;
; Key entries are only cleared after a frame is shown. Without a draw a released key would read
; pressed for ever, so each scan of the sixteen keys ends with an empty draw (a sprite of height 0),
; which shows a frame and lets the next scan see the keys as they are now.
;
; Registers:
;   V0..V3  the current entry of the table: key, x, y, digit shown (loaded with LD V3, [I])
;   V4      1 when the key reads pressed now, else 0
;   VA      offset of the current entry in the table (4 bytes per entry)
;   VF      flags, clobbered by ADD I and DRW

ENTRY = 4               ; bytes per table entry
KEYS = 16

COLUMN0 = 12            ; x of the left column
COLUMN_STEP = 12
ROW0 = 1                ; y of the top row
ROW_STEP = 8
BAR = 6                 ; the marker bar sits this far below a digit's top row

start:
    ; Mark the sixteen places.
    LD VA, 0
mark:
    LD I, table
    ADD I, VA
    LD V2, [I]          ; V0 = key, V1 = x, V2 = y
    ADD V2, BAR
    LD I, bar
    DRW V1, V2, 1
    ADD VA, ENTRY
    SE VA, KEYS * ENTRY
    JP mark

scan:
    LD VA, 0
next_key:
    LD I, table
    ADD I, VA
    LD V3, [I]          ; V0 = key, V1 = x, V2 = y, V3 = shown

    LD V4, 0
    SKNP V0
    LD V4, 1
    SNE V4, V3          ; the key changed: go on and draw
    JP advance          ; unchanged: nothing to draw

    LD F, V0            ; the key's digit, on or off by XOR
    DRW V1, V2, 5
    LD V3, V4
    LD I, table         ; write the new state back (LD V3, [I] moved I on)
    ADD I, VA
    LD [I], V3

advance:
    ADD VA, ENTRY
    SE VA, KEYS * ENTRY
    JP next_key

    DRW V0, V0, 0       ; an empty draw: shows a frame, so released keys read as released
    JP scan

; One row of four pixels, drawn under each digit's place.
bar:
    db 0b11110000

; The keypad in reading order: key, x, y and whether its digit is shown now (written by the program).
table:
    db 0x1, COLUMN0 + 0 * COLUMN_STEP, ROW0 + 0 * ROW_STEP, 0
    db 0x2, COLUMN0 + 1 * COLUMN_STEP, ROW0 + 0 * ROW_STEP, 0
    db 0x3, COLUMN0 + 2 * COLUMN_STEP, ROW0 + 0 * ROW_STEP, 0
    db 0xC, COLUMN0 + 3 * COLUMN_STEP, ROW0 + 0 * ROW_STEP, 0
    db 0x4, COLUMN0 + 0 * COLUMN_STEP, ROW0 + 1 * ROW_STEP, 0
    db 0x5, COLUMN0 + 1 * COLUMN_STEP, ROW0 + 1 * ROW_STEP, 0
    db 0x6, COLUMN0 + 2 * COLUMN_STEP, ROW0 + 1 * ROW_STEP, 0
    db 0xD, COLUMN0 + 3 * COLUMN_STEP, ROW0 + 1 * ROW_STEP, 0
    db 0x7, COLUMN0 + 0 * COLUMN_STEP, ROW0 + 2 * ROW_STEP, 0
    db 0x8, COLUMN0 + 1 * COLUMN_STEP, ROW0 + 2 * ROW_STEP, 0
    db 0x9, COLUMN0 + 2 * COLUMN_STEP, ROW0 + 2 * ROW_STEP, 0
    db 0xE, COLUMN0 + 3 * COLUMN_STEP, ROW0 + 2 * ROW_STEP, 0
    db 0xA, COLUMN0 + 0 * COLUMN_STEP, ROW0 + 3 * ROW_STEP, 0
    db 0x0, COLUMN0 + 1 * COLUMN_STEP, ROW0 + 3 * ROW_STEP, 0
    db 0xB, COLUMN0 + 2 * COLUMN_STEP, ROW0 + 3 * ROW_STEP, 0
    db 0xF, COLUMN0 + 3 * COLUMN_STEP, ROW0 + 3 * ROW_STEP, 0
