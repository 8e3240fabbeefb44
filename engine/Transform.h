#pragma once
// Placement of a game object relative to its parent: local position, rotation (Euler degrees, applied
// Z, X, Y) and scale, and the world placement that follows from the chain of parents.
#include <cstdint>
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Transform : public Component {
public:
    Transform* parent() const;
    // Moves this object under `parent` (nullptr: to the root of its scene), last among its siblings.
    // With worldPositionStays the world position, rotation and scale are kept; otherwise the local ones.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;  // nullptr when out of range
    // A child path such as "Content/ToggleMusic"; inactive objects are found too. nullptr when absent.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const Transform* other) const;  // itself counts

    virtual Vector3 localPosition() const { return localPosition_; }
    virtual void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    Vector3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vector3 degrees);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    Vector3 lossyScale() const;

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 local) const { return localToWorldMatrix().MultiplyPoint(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return worldToLocalMatrix().MultiplyPoint(world); }
    void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }

protected:
    // What a placement is worked out from, at one level: compared bit for bit, so any write shows.
    struct Inputs {
        Vector3 localPosition;
        Quaternion rotation;
        Vector3 scale;
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;  // zero unless a RectTransform
    };
    // A placement as last worked out: the world values and, for a UI rectangle, its own rectangle and
    // its local position in the parent's rectangle (a plain transform's rectangle is empty).
    struct Placement {
        uint64_t version = 0;  // 0: never worked out
        const Transform* parent = nullptr;
        uint64_t parentVersion = 0;
        Inputs inputs;
        Rect rect;
        Vector3 localPosition;
        Matrix4x4 localToWorld;
        Quaternion rotation;
        Vector3 lossyScale;
    };

    // The placement, worked out again only where something changed since the last read. Layout
    // fields are plain members that code anywhere writes directly, so nothing can tell a cache they
    // changed: each read compares every level's inputs, from the root down, with those its cache was
    // built from, and rebuilds from the first level that differs (its parent's version tells each level
    // that something above it did). A few comparisons a level instead of a matrix product a level and
    // a rectangle walk to the root for every level. Versions come from one counter for every transform,
    // so a new parent at a recycled address never passes for the old one.
    const Placement& Placed() const;
    virtual void ReadInputs(Inputs& in) const;
    // Whether this level's inputs are still, bit for bit, the ones `in` holds (read in place: most
    // reads find nothing changed, and copying them first costs more than comparing).
    virtual bool SameInputs(const Inputs& in) const;
    // Fills `out.rect` and `out.localPosition` from `out.inputs` and the parent's rectangle.
    virtual void Lay(Placement& out, const Rect& parentRect) const;
    Rect ParentRect() const;  // empty when the parent is not a UI rectangle, or there is none

    Vector3 localPosition_;

private:
    Vector3 localEuler_;
    Quaternion localRotation_;
    Vector3 localScale_{1, 1, 1};
    mutable Placement placed_;
};

enum class Axis { Horizontal = 0, Vertical = 1 };

// A transform laid out in its parent's rectangle: anchors (fractions of the parent's size), a pivot
// (fraction of its own size) and an anchored position of the pivot from the anchors' reference point.
class RectTransform : public Transform {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};

    // This rectangle in its own local space (the pivot at the origin).
    Rect rect() const;
    Vector3 localPosition() const override;
    void SetLocalPosition(Vector3 p) override;

    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors at the parent's corners with no offsets: fills the parent.
    void Stretch();
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]) const;

protected:
    void ReadInputs(Inputs& in) const override;
    bool SameInputs(const Inputs& in) const override;
    void Lay(Placement& out, const Rect& parentRect) const override;

private:
    Vector2 ParentSize() const;
    Vector2 AnchorReference() const;  // in the parent's local space
};

}  // namespace engine
