/*
 * Owns three GL names as one unit: the constructor records the attribute layout once, bind() makes
 * the array ready for drawing or new data, and moves hand the names on, leaving zeros that
 * release() skips.
 */
#include "platform/render/gl/vertex_array.h"

#include <utility>

namespace platform::gl {

VertexArray::VertexArray(GLsizei stride, std::initializer_list<VertexAttribute> attributes) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  // glVertexAttribPointer stores the buffer bound at that moment, so this must precede the
  // attribute loop.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  for (const VertexAttribute& a : attributes) {
    glEnableVertexAttribArray(a.slot);
    glVertexAttribPointer(a.slot, a.components, a.type, a.normalized, stride,
                          reinterpret_cast<void*>(a.offset));
  }
  glBindVertexArray(0);
}

VertexArray::~VertexArray() {
  release();
}

VertexArray::VertexArray(VertexArray&& other) noexcept
    : vao_(std::exchange(other.vao_, 0)),
      vbo_(std::exchange(other.vbo_, 0)),
      ibo_(std::exchange(other.ibo_, 0)) {}

VertexArray& VertexArray::operator=(VertexArray&& other) noexcept {
  if (this != &other) {
    // The old names are deleted first, or they would leak when overwritten.
    release();
    vao_ = std::exchange(other.vao_, 0);
    vbo_ = std::exchange(other.vbo_, 0);
    ibo_ = std::exchange(other.ibo_, 0);
  }
  return *this;
}

void VertexArray::bind() const {
  glBindVertexArray(vao_);
  // The vertex buffer binding is not part of the array's state, so glBufferData needs it bound
  // separately.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
}

void VertexArray::release() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  vao_ = vbo_ = ibo_ = 0;
}

}  // namespace platform::gl
