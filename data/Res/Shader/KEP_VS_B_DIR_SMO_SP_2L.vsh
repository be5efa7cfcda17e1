; KEP_VS_B_DIR_SMO_SP_2L: 2 bones, bump with specular: tangent-space light on 2, half vector on 3
vs_1_1
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_blendweight v3
dcl_blendindices v4
dcl_tangent v5
dcl_binormal v6
; 2 bones blended by the explicit weights
mov a0.x, v4.x
m4x3 r2.xyz, v0, c[a0.x]
m3x3 r3.xyz, v1, c[a0.x]
mul r0.xyz, r2, v3.x
mul r1.xyz, r3, v3.x
m3x3 r4.xyz, v5, c[a0.x]
m3x3 r5.xyz, v6, c[a0.x]
mul r10.xyz, r4, v3.x
mul r11.xyz, r5, v3.x
mov a0.x, v4.y
m4x3 r2.xyz, v0, c[a0.x]
m3x3 r3.xyz, v1, c[a0.x]
mad r0.xyz, r2, v3.y, r0
mad r1.xyz, r3, v3.y, r1
m3x3 r4.xyz, v5, c[a0.x]
m3x3 r5.xyz, v6, c[a0.x]
mad r10.xyz, r4, v3.y, r10
mad r11.xyz, r5, v3.y, r11
mov r0.w, c4.w
; view x projection in c0-c3
m4x4 r6, r0, c0
mov oPos, r6
; unit tangent frame
dp3 r5.w, r10, r10
rsq r5.w, r5.w
mul r10.xyz, r10, r5.w
dp3 r5.w, r11, r11
rsq r5.w, r5.w
mul r11.xyz, r11, r5.w
dp3 r5.w, r1, r1
rsq r5.w, r5.w
mul r1.xyz, r1, r5.w
mov oT0, v2
mov oT1, v2
; light c13 in tangent space
dp3 r9.x, r10, c13
dp3 r9.y, r11, c13
dp3 r9.z, r1, c13
mov r9.w, c4.x
mov oT2, r9
; half vector of light c13 and the direction to the camera (c10), in tangent space
add r7.xyz, c10, -r0
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
add r7.xyz, r7, c13
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
dp3 r8.x, r10, r7
dp3 r8.y, r11, r7
dp3 r8.z, r1, r7
dp3 r8.w, r8, r8
rsq r8.w, r8.w
mul r8.xyz, r8, r8.w
mov r8.w, c4.x
mov oT3, r8
; fog = clamp((end - clip z) x c9.y, 0, 1)
add r5.x, c9.x, -r6.z
mul r5.x, r5.x, c9.y
max r5.x, r5.x, c4.x
min r5.x, r5.x, c4.w
mov oFog, r5.x
