; KEP_VS_SMOOTH_4L_SMAP: 4 bones, lit, shadow coordinate on 1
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
; three directional lights and the ambient colour
dp3 r5.w, r1, r1
rsq r5.w, r5.w
mul r1.xyz, r1, r5.w
dp3 r4.x, r1, c13
dp3 r4.y, r1, c14
dp3 r4.z, r1, c15
max r4.xyz, r4, c4.x
mov r2, c19
mad r2.xyz, r4.x, c16, r2
mad r2.xyz, r4.y, c17, r2
mad r2.xyz, r4.z, c18, r2
mov r2.w, c16.w
mov oD0, r2
mov oT0, v2
; shadow-map coordinate from the rows c5-c8
dp4 oT1.x, r0, c5
dp4 oT1.y, r0, c6
dp4 oT1.z, r0, c7
dp4 oT1.w, r0, c8
; fog = clamp((end - clip z) x c9.y, 0, 1)
add r5.x, c9.x, -r6.z
mul r5.x, r5.x, c9.y
max r5.x, r5.x, c4.x
min r5.x, r5.x, c4.w
mov oFog, r5.x
