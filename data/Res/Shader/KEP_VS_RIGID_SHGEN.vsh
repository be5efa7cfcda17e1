; KEP_VS_RIGID_SHGEN: one bone, shadow generation
vs_1_1
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_blendindices v3
; one bone: the blend index is the register of its 4x3 matrix
mov a0.x, v3.x
m4x3 r0.xyz, v0, c[a0.x]
mov r0.w, c4.w
m3x3 r1.xyz, v1, c[a0.x]
; view x projection in c0-c3
m4x4 r6, r0, c0
mov oPos, r6
; shadow generation: flat colour c16
mov oD0, c16
mov oT0, v2
