; KEP_VS_SMOOTH_4L_SHGEN: 4 bones, shadow generation
vs_1_1
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_blendweight v3
dcl_blendindices v4
; 4 bones blended by the explicit weights
mov a0.x, v4.x
m4x3 r2.xyz, v0, c[a0.x]
m3x3 r3.xyz, v1, c[a0.x]
mul r0.xyz, r2, v3.x
mul r1.xyz, r3, v3.x
mov a0.x, v4.y
m4x3 r2.xyz, v0, c[a0.x]
m3x3 r3.xyz, v1, c[a0.x]
mad r0.xyz, r2, v3.y, r0
mad r1.xyz, r3, v3.y, r1
mov a0.x, v4.z
m4x3 r2.xyz, v0, c[a0.x]
m3x3 r3.xyz, v1, c[a0.x]
mad r0.xyz, r2, v3.z, r0
mad r1.xyz, r3, v3.z, r1
mov a0.x, v4.w
m4x3 r2.xyz, v0, c[a0.x]
m3x3 r3.xyz, v1, c[a0.x]
mad r0.xyz, r2, v3.w, r0
mad r1.xyz, r3, v3.w, r1
mov r0.w, c4.w
; view x projection in c0-c3
m4x4 r6, r0, c0
mov oPos, r6
; shadow generation: flat colour c16
mov oD0, c16
mov oT0, v2
