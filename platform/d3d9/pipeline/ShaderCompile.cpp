/*
 * Compiles one GLSL source, returning either a live shader object that the caller owns or 0 after
 * copying the log and deleting the failed object.
 */
#include "d3d9/pipeline/ShaderCompile.h"

namespace platform::d3d9 {

GLuint compileShaderHalf(GLenum type, const std::string& source, std::string& log) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) {
        return shader;
    }
    // Longer logs are cut to 1023 characters.
    char buffer[1024] = {};
    glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
    log = buffer;
    glDeleteShader(shader);
    return 0;
}

}  // namespace platform::d3d9
