#pragma once
// A vertex array object with its vertex and index buffers, made, bound and deleted together. The
// index buffer is part of the array's state, so binding the array binds it as well. Attribute
// slots are the programs' (0 position, 1 normal, 2 colour, 3 uv).

#include <epoxy/gl.h>

#include <cstddef>
#include <initializer_list>

namespace platform::gl {

struct VertexAttribute {
  GLuint slot;
  GLint components;
  GLenum type;
  GLboolean normalized;
  size_t offset;  // in the vertex
};

class VertexArray {
 public:
  // None: holds nothing and deletes nothing.
  VertexArray() = default;
  // Needs a current GL context.
  VertexArray(GLsizei stride, std::initializer_list<VertexAttribute> attributes);
  ~VertexArray();
  VertexArray(VertexArray&& other) noexcept;
  VertexArray& operator=(VertexArray&& other) noexcept;
  VertexArray(const VertexArray&) = delete;
  VertexArray& operator=(const VertexArray&) = delete;

  // Binds the array and its vertex buffer, to draw or to give them new data.
  void bind() const;

 private:
  void release();

  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
};

}  // namespace platform::gl
