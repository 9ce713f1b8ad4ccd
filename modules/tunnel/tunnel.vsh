; The tunnel's vertex shader: rings of a polar mesh in clip space, their
; texture coordinates scrolled along the tunnel and twisted with depth, their
; colour darkening into the distance.
;   c0  (scroll round, scroll along, twist per unit of depth, 0)
;   c1  (brightness at unit depth, 0, 0, 0)
;   c2  tint colour
vs_2_0
dcl_position v0
dcl_texcoord0 v1
mov oPos, v0
add r0.xy, v1, c0
mad r0.x, v1.y, c0.z, r0.x
mov oT0.xy, r0
rcp r1.x, v1.y
mul_sat r1.x, r1.x, c1.x
mul oD0, c2, r1.x
