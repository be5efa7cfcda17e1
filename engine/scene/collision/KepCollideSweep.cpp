/*
 * Moves a body, treated as an ellipsoid, through its candidate triangles and lets it slide along
 * what it hits. SlideBody divides by the radii so that the ellipsoid becomes a unit sphere,
 * rebuilds the candidates in that space, then repeats Sweep, moving to the nearest contact and
 * bending the motion there. Sweep hands candidates to SweepTriangle, which tells embedded, face,
 * edge and corner contacts apart, and KeepContact holds on to the nearest. m_candidates must
 * already belong to this body, and m_excluded carries the triangles just slid on into the next
 * sweep.
 */
#include "engine/scene/collision/KepCollideMgr.h"

#include <algorithm>
#include <cmath>

using namespace KepCollideMath;

namespace
{
// Measured in sphere space, so it is a fraction of the body's radii and not a world length.
const float StopLength = 0.00001f;
// Serves both as a distance just under the unit radius and as a cosine for motion almost parallel
// to an edge.
const float Touch = 0.99999f;
const float FaceBehind = -0.00002f;
const float SameDistance = 0.00001f;
const float SamePlane = 0.99999f;
}

// Reads the body's velocity without changing it; the result is the new centre alone. MaxSweeps
// bounds the loop, so a body caught between planes stops where the last sweep left it.
void KepCollideMgr::SlideBody(KepCollide* body)
{
    const D3DXVECTOR3& radii = body->m_radii;
    // A flat or inverted ellipsoid has no sphere space to sweep in.
    if (!(radii.x > 0.0f && radii.y > 0.0f && radii.z > 0.0f))
    {
        // The negated test also sends NaN radii here, where the body moves by its full velocity
        // without any contact.
        body->m_centre += body->m_velocity;
        return;
    }
    const D3DXVECTOR3 inverse(1.0f / radii.x, 1.0f / radii.y, 1.0f / radii.z);
    for (int identifier : m_candidates)
    {
        D3DXVECTOR3 corners[3];
        GetTriangle(identifier, inverse, corners);
        m_triangles[identifier].Build(corners[0], corners[1], corners[2]);
    }

    // The ray has to be scaled by the same factors as the corners above, or distances along it
    // would not match the triangles.
    KepRay ray(Scale(body->m_centre, inverse), Scale(body->m_velocity, inverse));
    for (int sweeps = MaxSweeps; sweeps > 0; --sweeps)
    {
        const D3DXVECTOR3& direction = ray.m_direction;
        if ((direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f) || ray.GetLength() <= StopLength)
            break;
        std::vector<KepCollideContact> contacts = Sweep(&ray);
        // An exclusion lasts for one sweep: a triangle just slid on is skipped once and can be hit
        // again afterwards.
        m_excluded.clear();
        if (contacts.empty())
        {
            ray.m_origin += ray.m_direction;
            break;
        }
        KepCollideContact& first = contacts[0];
        if (first.m_kind == KepCollideContact::Embedded)
        {
            // The distance is negative here and the normal points from the touching point to the
            // centre, so subtracting pushes the sphere out. With the touching point 0.8 away the
            // distance is -0.2 and the centre moves out by 0.2. The motion is kept whole for the
            // next sweep.
            ray.m_origin -= first.m_plane.GetUnitNormal() * first.m_distance;
            continue;
        }
        ray.m_origin += ray.GetUnitDirection() * first.m_distance;
        D3DXVECTOR3 slide = ray.m_direction;
        if (contacts.size() >= 2)
        {
            const D3DXVECTOR3 unit = ray.GetUnitDirection();
            size_t one = 0;
            size_t two = 0;
            // No cosine exceeds 1, so the first contact looked at replaces this start value. The
            // lowest cosine marks the plane met most squarely, and the second search skips that
            // one.
            float best = 2.0f;
            for (size_t index = 0; index < contacts.size(); ++index)
            {
                const float facing = Dot(contacts[index].m_plane.GetUnitNormal(), unit);
                if (facing < best)
                {
                    best = facing;
                    one = index;
                }
            }
            best = 2.0f;
            for (size_t index = 0; index < contacts.size(); ++index)
            {
                const float facing = Dot(contacts[index].m_plane.GetUnitNormal(), unit);
                if (index != one && facing < best)
                {
                    best = facing;
                    two = index;
                }
            }
            // Along the crease the two planes form.
            D3DXVECTOR3 axis = Cross(contacts[two].m_plane.GetUnitNormal(), contacts[one].m_plane.GetUnitNormal());
            axis = D3DXVECTOR3(std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z));
            D3DXVECTOR3 along = Scale(ray.m_direction, axis);
            if (Length(along) >= StopLength)
            {
                along = Unit(along) * ray.GetLength();
                // The length shrinks with the cosine between the old and new directions: a motion
                // of length 2 turned by 60 degrees slides on with length 1.
                slide = along * Dot(Unit(along), unit);
                Exclude(contacts[one].m_triangle);
                Exclude(contacts[two].m_triangle);
            }
        }
        else
        {
            // Kept: the whole motion is projected, not what is left of it after the contact.
            KepCollideTriangle& plane = first.m_plane;
            // The difference of the two projections is the motion without its part along the
            // normal: (1, -1, 0) against a floor facing +y becomes (1, 0, 0).
            slide = plane.ProjectPoint(ray.m_origin + ray.m_direction) - plane.ProjectPoint(ray.m_origin);
            Exclude(first.m_triangle);
        }
        ray.m_direction = slide;
        // The next pass asks for the length and unit direction again, and those have to follow the
        // new slide.
        ray.ClearCache();
    }
    // Back from sphere space to world units.
    body->m_centre = Scale(ray.m_origin, radii);
}

// The limit keeps the list within the capacity reserved for it; an identifier past that is dropped
// silently.
void KepCollideMgr::Exclude(int identifier)
{
    if (m_excluded.size() < m_capacity)
        m_excluded.push_back(identifier);
}

bool KepCollideMgr::IsExcluded(int identifier) const
{
    return std::find(m_excluded.begin(), m_excluded.end(), identifier) != m_excluded.end();
}

// Needs the candidates' entries in m_triangles to be built in the ray's space. Returns the nearest
// contacts, all within SameDistance of the first, or an empty list when the way is free.
std::vector<KepCollideContact> KepCollideMgr::Sweep(KepRay* ray)
{
    std::vector<KepCollideContact> contacts;
    for (int identifier : m_candidates)
    {
        if (IsExcluded(identifier))
            continue;
        KepCollideContact contact;
        if (SweepTriangle(identifier, ray, &contact))
            KeepContact(&contacts, &contact);
    }
    return contacts;
}

// True when the triangle comes nearer to the centre than Touch, so a sphere resting at distance 1
// is not embedded. contactPoint is written only on success.
bool KepCollideMgr::EmbeddedContact(KepCollideTriangle* triangle, const D3DXVECTOR3& centre, D3DXVECTOR3* contactPoint)
{
    const float distance = triangle->SignedDistance(centre);
    if (distance > Touch)
        return false;
    const D3DXVECTOR3 onPlane = centre - triangle->GetUnitNormal() * distance;
    D3DXVECTOR3 nearest = onPlane;
    if (!triangle->IsPointInside(onPlane))
    {
        bool inside;
        D3DXVECTOR3 a, b;
        nearest = triangle->ClosestPointOnPerimeter(onPlane, &inside, &a, &b);
    }
    if (Length(nearest - centre) > Touch)
        return false;
    *contactPoint = nearest;
    return true;
}

bool KepCollideMgr::SweepTriangle(int identifier, KepRay* ray, KepCollideContact* contact)
{
    KepCollideTriangle* triangle = &m_triangles[identifier];
    const D3DXVECTOR3& normal = triangle->GetUnitNormal();
    const D3DXVECTOR3& origin = ray->m_origin;
    const D3DXVECTOR3 unit = ray->GetUnitDirection();
    // Triangles are one-sided: a centre on or behind the plane gives no contact. A degenerate
    // triangle has a zero normal, hence distance 0, and is dropped here too.
    if (triangle->SignedDistance(origin) <= 0.0f)
        return false;
    // The point of the unit sphere that reaches the plane first, one radius from the centre
    // against the normal.
    const D3DXVECTOR3 nearestOnSphere = origin - normal;
    float t = 0.0f;
    if (!triangle->IntersectRay(nearestOnSphere, unit, &t))
        return false;
    contact->m_triangle = identifier;

    D3DXVECTOR3 touching;
    if (EmbeddedContact(triangle, origin, &touching))
    {
        contact->m_kind = KepCollideContact::Embedded;
        contact->m_distance = Length(touching - origin) - 1.0f;
        contact->m_plane.SetPlane(touching, origin - touching);
        return true;
    }

    const D3DXVECTOR3 onPlane = nearestOnSphere + unit * t;
    if (triangle->IsPointInside(onPlane))
    {
        // A contact slightly behind is taken as rounding: t = -0.00001 passes, t = -0.001 does
        // not.
        if (t < FaceBehind)
            return false;
        contact->m_kind = KepCollideContact::Face;
        contact->m_distance = t;
        contact->m_plane = *triangle;
    }
    else if (!EdgeOrCorner(triangle, ray, onPlane, contact))
    {
        return false;
    }
    // The contact must lie within this sweep's motion, and the motion must run against its plane;
    // otherwise a sphere leaving a surface would be held by it.
    return contact->m_distance <= ray->GetLength() && Dot(unit, contact->m_plane.GetUnitNormal()) < 0.0f;
}

// Handles a sphere that meets the plane outside the triangle. On success the contact's plane
// passes through the nearest perimeter point and faces the centre, so SlideBody can treat it like
// a face.
bool KepCollideMgr::EdgeOrCorner(KepCollideTriangle* triangle, KepRay* ray, const D3DXVECTOR3& onPlane,
                                 KepCollideContact* contact)
{
    const D3DXVECTOR3& origin = ray->m_origin;
    const D3DXVECTOR3 unit = ray->GetUnitDirection();
    bool insideEdge = false;
    D3DXVECTOR3 a, b;
    const D3DXVECTOR3 q = triangle->ClosestPointOnPerimeter(onPlane, &insideEdge, &a, &b);
    float t = 0.0f;
    if (!insideEdge)
    {
        // Casts from the corner back against the motion to the sphere; the distance found is how
        // far the sphere can travel before touching. Moving along +x from 0 with the corner at x =
        // 3 gives t = 2.
        if (!IntersectRayUnitSphere(origin, q, -unit, &t))
            return false;
        const D3DXVECTOR3 touching = q - unit * t;
        if (Dot(ray->m_direction, origin - q) > 0.0f || Dot(triangle->m_rawNormal, origin - touching) < 0.0f)
            return false;
        contact->m_plane.SetPlane(q, origin - touching);
        // If either point lay in front of this plane, part of the triangle would be on the
        // sphere's side and the corner would not be the contact.
        if (contact->m_plane.SignedDistance(a) > 0.0f || contact->m_plane.SignedDistance(b) > 0.0f)
            return false;
        contact->m_kind = KepCollideContact::Corner;
        contact->m_distance = t;
        return true;
    }

    const D3DXVECTOR3 edge = Unit(b - a);
    if (std::fabs(Dot(unit, edge)) > Touch)
        return false;
    KepCollideTriangle edgePlane;
    // This plane holds both the edge and the motion, and cuts the sphere in a circle around c. At
    // 0.6 from the centre that circle has radius 0.8; beyond Touch the sphere passes the edge by.
    edgePlane.SetPlane(b, Cross(unit, edge));
    const D3DXVECTOR3 c = edgePlane.ProjectPoint(origin);
    if (Length(c - origin) > Touch)
        return false;
    const D3DXVECTOR3 d = ClosestPointOnLine(a, b, c);
    float t4 = 0.0f;
    if (!IntersectRayUnitSphere(origin, d, c - d, &t4))
        return false;
    const D3DXVECTOR3 touching = d + Unit(c - d) * t4;

    KepCollideTriangle across;
    // The normal is the part of the motion at right angles to the edge, so moving the touching
    // point onto this plane brings it to the edge's line.
    across.SetPlane(a, Unit(Cross(Cross(b - a, unit), b - a)));
    float alongAcross = 0.0f;
    if (!across.IntersectRay(touching, unit, &alongAcross))
        alongAcross = 0.0f;
    const D3DXVECTOR3 crossing = touching + unit * alongAcross;
    // The product is positive outside the two ends. With a at 0 and b at 4, a crossing at 5 gives
    // 5 and is rejected, while one at 1 gives -3 and passes.
    if (Dot(a - crossing, b - crossing) > 0.0f)
        return false;

    contact->m_plane.SetPlane(q, origin - touching);
    if (contact->m_plane.SignedDistance(triangle->GetCentroid()) > 0.0f ||
        Dot(Unit(origin - touching), triangle->GetUnitNormal()) < 0.0f)
        return false;
    if (!contact->m_plane.IntersectRay(touching, unit, &t))
        t = 0.0f;
    // A negative t down to one radius is accepted, and SlideBody then moves the sphere back along
    // its path.
    if (t < -1.0f)
        return false;
    contact->m_kind = KepCollideContact::Edge;
    contact->m_distance = t;
    return true;
}

// Distances are compared with the first kept contact: a nearer one replaces the whole list, a
// farther one is ignored and an equal one joins it.
void KepCollideMgr::KeepContact(std::vector<KepCollideContact>* contacts, KepCollideContact* contact)
{
    if (contacts->empty())
    {
        contacts->push_back(*contact);
        return;
    }
    const float nearest = (*contacts)[0].m_distance;
    if (std::fabs(contact->m_distance - nearest) <= SameDistance)
    {
        for (KepCollideContact& kept : *contacts)
        {
            // Neighbouring triangles in one plane count once; two parallel normals would leave
            // SlideBody without a crease axis.
            if (Dot(kept.m_plane.GetUnitNormal(), contact->m_plane.GetUnitNormal()) > SamePlane)
                return;
        }
        contacts->push_back(*contact);
    }
    else if (contact->m_distance < nearest)
    {
        contacts->clear();
        contacts->push_back(*contact);
    }
}
