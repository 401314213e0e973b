// Closest-hit ray query over a Bullet world that is exact against boxes.
//
// Bullet's general ray test against convex shapes iterates towards the surface with a tolerance
// that grows with the shape: against a 1 km ground box a wheel ray lands several centimetres off,
// which makes a raycast vehicle bounce. Boxes (alone or as compound children) are tested
// analytically here; every other shape goes through Bullet's own single-object test. Include after
// the Bullet headers; used by the physics world and the vehicle's wheels.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace pf {

class ExactRayCallback : public btCollisionWorld::ClosestRayResultCallback {
 public:
  ExactRayCallback(const btVector3& from, const btVector3& to)
      : ClosestRayResultCallback(from, to) {}

  // Which collision objects the ray may hit.
  virtual bool accept(const btCollisionObject* co) const = 0;

  int childIndex = -1;  // compound child of the hit, or -1

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!accept(co)) return false;
    auto* self = const_cast<ExactRayCallback*>(this);
    self->testObject(co);
    return false;  // tested here; Bullet's own pass would only repeat it less precisely
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    childIndex = testingChild_;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }

 private:
  void testObject(const btCollisionObject* co) {
    const btCollisionShape* shape = co->getCollisionShape();
    const btTransform& t = co->getWorldTransform();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      auto* comp = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < comp->getNumChildShapes(); ++i)
        testShape(co, comp->getChildShape(i), t * comp->getChildTransform(i), i);
    } else {
      testShape(co, shape, t, -1);
    }
  }

  void testShape(const btCollisionObject* co, const btCollisionShape* shape, const btTransform& t,
                 int child) {
    testingChild_ = child;
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      btScalar frac;
      btVector3 normal;
      if (rayBox(t, half, frac, normal) && frac < m_closestHitFraction) {
        btCollisionWorld::LocalRayResult r(co, nullptr, normal, frac);
        addSingleResult(r, true);
      }
      return;
    }
    btTransform from = btTransform::getIdentity(), to = btTransform::getIdentity();
    from.setOrigin(m_rayFromWorld);
    to.setOrigin(m_rayToWorld);
    btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(co), shape, t, *this);
  }

  // Slab test in the box's frame. A ray that starts inside the box does not hit it.
  bool rayBox(const btTransform& t, const btVector3& half, btScalar& frac,
              btVector3& normal) const {
    btTransform inv = t.inverse();
    btVector3 a = inv * m_rayFromWorld, b = inv * m_rayToWorld, d = b - a;
    btScalar tNear = -1e30f, tFar = 1e30f;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < 1e-12f) {
        if (a[i] < -half[i] || a[i] > half[i]) return false;
        continue;
      }
      btScalar t1 = (-half[i] - a[i]) / d[i], t2 = (half[i] - a[i]) / d[i];
      btScalar s = -1;
      if (t1 > t2) {
        std::swap(t1, t2);
        s = 1;
      }
      if (t1 > tNear) {
        tNear = t1;
        axis = i;
        sign = s;
      }
      tFar = std::min(tFar, t2);
      if (tNear > tFar) return false;
    }
    if (axis < 0 || tNear < 0 || tNear > 1) return false;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    normal = t.getBasis() * n;
    frac = tNear;
    return true;
  }

  int testingChild_ = -1;
};

}  // namespace pf
