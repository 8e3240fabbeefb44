#include "engine/Transform.h"

#include <algorithm>

#include "engine/World.h"

namespace engine {

Transform* Transform::parent() const {
    GameObject* p = gameObject()->parent();
    return p ? p->transform() : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent()) {
        SetAsLastSibling();
        return;
    }
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    Vector3 pos = position();
    Quaternion rot = rotation();
    Vector3 scale = lossyScale();
    World::Reparent(gameObject(), newParent ? newParent->gameObject() : nullptr);
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vector3 ps = parent() ? parent()->lossyScale() : Vector3::One();
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        SetLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
    }
}

int Transform::childCount() const {
    return static_cast<int>(gameObject()->children().size());
}

Transform* Transform::GetChild(int index) const {
    auto& ch = gameObject()->children();
    if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
    return ch[static_cast<size_t>(index)]->transform();
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (auto& ch : cur->gameObject()->children())
            if (ch->name() == part) {
                next = ch->transform();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
    GameObject* go = gameObject();
    auto& list = World::SiblingsOf(go);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == go) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject* go = gameObject();
    auto& list = World::SiblingsOf(go);
    int from = GetSiblingIndex();
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == index) return;
    World::TreeChanged();  // the frame's order follows the hierarchy's
    auto item = std::move(list[static_cast<size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + index, std::move(item));
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(World::SiblingsOf(gameObject()).size()) - 1);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == other) return true;
    return false;
}

void Transform::SetLocalEulerAngles(Vector3 degrees) {
    localEuler_ = degrees;
    localRotation_ = Quaternion::Euler(degrees);
}

void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q;
    localEuler_ = q.EulerAngles();
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition(), localRotation_, localScale_);
    Transform* p = parent();
    return p ? p->localToWorldMatrix() * local : local;
}

Vector3 Transform::position() const {
    Transform* p = parent();
    return p ? p->TransformPoint(localPosition()) : localPosition();
}

void Transform::SetPosition(Vector3 world) {
    Transform* p = parent();
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

Quaternion Transform::rotation() const {
    Transform* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion world) {
    Transform* p = parent();
    SetLocalRotation(p ? p->rotation().Inverse() * world : world);
}

Vector3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? Vector3::Scale(p->lossyScale(), localScale_) : localScale_;
}

// ---- RectTransform

Vector2 RectTransform::ParentSize() const {
    if (auto* p = dynamic_cast<RectTransform*>(parent())) return p->rect().size();
    return {0, 0};
}

Rect RectTransform::rect() const {
    Vector2 ps = ParentSize();
    Vector2 size = Vector2::Scale(ps, anchorMax - anchorMin) + sizeDelta;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
    auto* p = dynamic_cast<RectTransform*>(parent());
    if (!p) return {0, 0};
    Rect pr = p->rect();
    Vector2 anchor{anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x,
                   anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y};
    return pr.min() + Vector2::Scale(pr.size(), anchor);
}

Vector3 RectTransform::localPosition() const {
    Vector2 p = AnchorReference() + anchoredPosition;
    return {p.x, p.y, localPosition_.z};
}

void RectTransform::SetLocalPosition(Vector3 p) {
    anchoredPosition = Vector2(p.x, p.y) - AnchorReference();
    localPosition_.z = p.z;
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition - Vector2::Scale(sizeDelta, pivot);
}
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition + Vector2::Scale(sizeDelta, Vector2(1, 1) - pivot);
}

void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 offset = v - offsetMin();
    sizeDelta = sizeDelta - offset;
    anchoredPosition += Vector2::Scale(offset, Vector2(1, 1) - pivot);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    sizeDelta = sizeDelta + offset;
    anchoredPosition += Vector2::Scale(offset, pivot);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Vector2 ps = ParentSize();
    if (axis == Axis::Horizontal)
        sizeDelta.x = size - ps.x * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = size - ps.y * (anchorMax.y - anchorMin.y);
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    Rect r = rect();
    Matrix4x4 m = localToWorldMatrix();
    out[0] = m.MultiplyPoint({r.x, r.y, 0});
    out[1] = m.MultiplyPoint({r.x, r.y + r.height, 0});
    out[2] = m.MultiplyPoint({r.x + r.width, r.y + r.height, 0});
    out[3] = m.MultiplyPoint({r.x + r.width, r.y, 0});
}

}  // namespace engine
