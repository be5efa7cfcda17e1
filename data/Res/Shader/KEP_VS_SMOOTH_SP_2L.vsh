; KEP_VS_SMOOTH_SP_2L: 2 bones, lit with specular
vs_1_1
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_blendweight v3
dcl_blendindices v4
; 2 bones blended by the explicit weights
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
; specular: half vector of c12 and the direction to the camera (c10), power c11.w
add r7.xyz, c10, -r0
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
add r7.xyz, r7, c12
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
dp3 r8.y, r1, r7
mov r8.x, r4.x
mov r8.w, c11.w
lit r8, r8
mul oD1.xyz, r8.z, c11
mov oD1.w, c4.x
mov oT1, v2
; fog = clamp((end - clip z) x c9.y, 0, 1)
add r5.x, c9.x, -r6.z
mul r5.x, r5.x, c9.y
max r5.x, r5.x, c4.x
min r5.x, r5.x, c4.w
mov oFog, r5.x
