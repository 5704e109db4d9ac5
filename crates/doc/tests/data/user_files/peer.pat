;; Patterns both readers take.
*ANSI31, ANSI Iron, Brick, Stone masonry
45, 0,0, 0,.125
*BRICK, my bricks ; comment
0, 0,0, 0,.25
90, 0,0, .25,.25, .25,-.25
*DASHED,Dashed lines
30, 1,2, .5,1, .75,-.25, 0,-.25
-60, -1.5,0.25, 0,2.5, 1e-1,-2E-1
*NET, Net
0, 0,0, 0,.125
90, 0,0, 0,.125
