; The font's sixteen glyphs, 0 to F, in two rows of eight, each drawn with LD F from its digit.

COLUMN_STEP = 8
TOP_ROW = 2
SECOND_ROW = 10

    LD V0, 0            ; the digit
    LD V1, 2            ; x
    LD V2, TOP_ROW      ; y
next:
    LD F, V0
    DRW V1, V2, 5
    ADD V0, 1
    ADD V1, COLUMN_STEP
    SE V0, 8
    JP same_row
    LD V1, 2
    LD V2, SECOND_ROW
same_row:
    SE V0, 16
    JP next
spin:
    JP spin
