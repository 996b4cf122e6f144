// Writes the fuzz targets' seed corpora with the system's own writers: small archives, configuration and
// skeleton texts, mesh and motion files and JPEGs of every colour layout. Usage: zt_fuzz_seeds <corpus folder>.
// The seeds are committed; run this again only when a format gains something worth seeding.
#include "archive/ArchiveBuilder.h"
#include "archive/EncipheredFile.h"
#include "archive/MemoryOutputStream.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "figure/MeshFileWriter.h"
#include "figure/MotionFileWriter.h"
#include "image/Image.h"
#include "image/JPEG.h"
#include "tests/support/OrientedPhoto.h"
#include "mail/Base64.h"
#include "mail/PictureFrameSubmission.h"
#include "mail/SubmissionRequest.h"
#include "tests/submission-service/LoopbackClient.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>
#include <sstream>
#include <string>

using namespace kw;
using namespace kw::wv;

namespace {

// Set once by main() before any seeds are written; both the files written and the earlier seeds
// read back are found under it.
std::string corpus;

// The returned path ends in a slash, so callers append the bare file name. A folder that already
// exists is kept, with its files.
std::string folder(const char* target) {
    std::string path = corpus + "/" + target;
    std::filesystem::create_directories(path);
    return path + "/";
}

// Binary mode keeps line feeds, carriage returns and zero bytes as they are given. The folder must
// exist already, so callers get the path from folder() first.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Enciphers in memory, so that the result can be a file of its own or a piece of a larger seed, as
// in the archive and the PictureFrame inputs.
std::string encipher(const std::string& plain) {
    std::ostringstream out(std::ios::out | std::ios::binary);
    EncipheredFile::write(out, [&plain](std::ostream& cipher) {
        cipher.write(plain.data(), static_cast<std::streamsize>(plain.size()));
    });
    return out.str();
}

// The second class varies the spelling of the first: a lower-case keyword, a whole block on one
// line, and numbers without a leading digit, below zero, above one and with an exponent.
const char classText[] =
    "// The default class\n"
    "PictureFrame \"Jiglet\" {\n"
    "  Mesh \"jiglet.msh\"\n"
    "  Skeleton \"jiglet.skl\"\n"
    "  Archive \"jiglet.pfa\"\n"
    "  Color \"body\" 1 0.5 0\n"
    "  Color \"frame\" 0.2 0.3 0.9\n"
    "  Texture \"face\" \"default face\"\n"
    "  /* weights are relative */\n"
    "  Animation \"sway\" 1\n"
    "  Animation \"kick\" 0.5\n"
    "  PreviewAnimation \"calm\"\n"
    "}\n"
    "pictureframe \"Gold Frame\" { Mesh \"gold.msh\" Skeleton \"gold.skl\" Color \"gold\" 1.2 .9 -0.1 "
    "Animation \"sway\" 2e0 }\n";

// In the file itself the quotes, backslashes, line break and tab inside the texts are
// two-character escapes. The first block ends in a carriage return and line feed, and the second
// names a class that classText does not define.
const char instanceText[] =
    "PictureFrameInstance \"Jiglet\" \"My \\\"best\\\" frame\" {\n"
    "  Color \"body\" 0.1 0.2 0.3\n"
    "  Texture \"face\" \"tex0001\"\n"
    "  Comment \"line one\\nline\\ttwo \\\\ done\"\n"
    "}\r\n"
    "PictureFrameInstance \"Missing\" \"orphan\" { Color \"x\" 1 1 1 }\n";

// The first entry has quoted texts, a single backslash in its path and a fractional and a negative
// crop value; the second leaves its source unquoted and stands on one line.
const char textureText[] =
    "Texture \"tex0001\" {\n"
    "  Source \"images\\image001.jpg\"\n"
    "  Crop 10.9 -3.7 100 50\n"
    "  Comment \"the cat\"\n"
    "}\n"
    "Texture \"default face\" { Source face.jpg Crop 0 0 255 255 }\n";

// A library as the configuration tool saves it, long enough that reading it refills the streams' buffers.
std::string libraryText() {
    std::ostringstream out;
    out << classText;
    // These names and comments hold raw quotes, backslashes, line breaks and tabs, so the text
    // that results shows how write() itself stores them, unlike the hand-written escapes of
    // instanceText.
    for (int i = 0; i < 8; i++) {
        PictureFrameDescription instance;
        instance.setClassName("Jiglet");
        String name;
        name.format("frame %d \"quoted\" \\ %d", i, i * 7);
        instance.setName(name);
        String comment;
        // The last two arguments are a width and the value 0, so the text ends in a growing run of
        // zeros: one for i = 0, 12 for i = 1 and 84 for i = 7.
        comment.format("comment %d: a longer text\nwith a line break and\ta tab, so that quoted texts get long %0*d", i,
                       i * 12, 0);
        instance.setComment(comment);
        instance.addMaterialColor("body", Color{static_cast<uint8_t>(i * 20), 127, 255, 255});
        instance.appendMaterialTexture("face", "tex0001");
        instance.write(out);
    }
    for (int i = 0; i < 20; i++) {
        TextureDescription texture;
        String name;
        name.format("tex%04d", i);
        texture.setName(name);
        String source;
        source.format("images\\image%03d.jpg", i);
        texture.setSource(source);
        // The crop values spread out with i, one of them below zero: the last texture, i = 19,
        // gets 19, -19, 275 and 19000000.
        texture.setCrop(i, -i, 256 + i, 1000000 * i);
        texture.setComment("the photo");
        texture.write(out);
    }
    return out.str();
}

void writeConfigurationSeeds() {
    std::string dir = folder("ConfigurationParser");
    writeBytes(dir + "library.cfg", libraryText());
    writeBytes(dir + "class.cfg", classText);
    // One operand has to be a std::string, as two character arrays cannot be joined with a plus
    // sign.
    writeBytes(dir + "instances.cfg", std::string(classText) + instanceText);
    writeBytes(dir + "textures.cfg", textureText);
    writeBytes(dir + "textures-enciphered.cfg", encipher(textureText));
    // Holds nothing but comments and blanks, and its last comment ends with the file instead of a
    // line break.
    writeBytes(dir + "comments.cfg", "/* only **/ // comments\n\t/* and blanks */ // to the end");
}

// Keywords come in both cases, ENDPOSITION also as END_POSITION, and a shape's list of names is
// filled, empty or left out. The last capsule has numbers with an exponent and a plus sign.
const char skeletonText[] =
    "BONE hips {\n"
    "  POSITION ( 0 0.5 0 )\n"
    "  ENDPOSITION ( 0 0.6 0 )\n"
    "  BOX ( -0.2 0.4 -0.1 ) ( 0.2 0.6 0.1 ) 1 { body frame }\n"
    "  BONE chest {\n"
    "    position ( 0 0.8 0 ) END_POSITION ( 0 1.0 0 )\n"
    "    CAPSULE ( 0 0.8 0 ) ( 0 1.0 0 ) 0.05 0.2 1.5 { body }\n"
    "    BONE head { POSITION ( 0 1.0 0 ) SPHERE ( 0 1.1 0 ) 0.1 0.25 2 { } }\n"
    "    BONE leftUpperArm { POSITION ( 0.2 0.9 0 ) CAPSULE ( .2 .9 0 ) ( .5 .9 0 ) 0 0.1 1 }\n"
    "  }\n"
    "  bone leftUpperLeg { position ( 0.1 0.45 0 ) capsule ( 0.1 0.45 0 ) ( 0.1 0.1 0 ) 1e-2 1.5E-1 +1 }\n"
    "}\n";

// A long chain of bones, long enough that reading it refills the streams' buffers.
std::string chainText() {
    std::ostringstream out;
    const int bones = 40;
    // Each bone is left open, so the next one becomes its child: b39 lies 39 levels below b0. It
    // runs from 0.39 to 0.4, starting where b38 ends.
    for (int i = 0; i < bones; i++) {
        out << "BONE b" << i << " {\n POSITION ( 0 " << i * 0.01f << " 0 ) ENDPOSITION ( 0 " << (i + 1) * 0.01f
            << " 0 )\n CAPSULE ( 0 " << i * 0.01f << " 0 ) ( 0 " << (i + 1) * 0.01f << " 0 ) 0.002 0.02 1 { body }\n";
    }
    // Closes all the bones at once, one brace for each; the count must equal that of the loop
    // above.
    for (int i = 0; i < bones; i++) {
        out << "}\n";
    }
    return out.str();
}

void writeSkeletonSeeds() {
    std::string dir = folder("SkeletonParser");
    writeBytes(dir + "chain.skl", chainText());
    writeBytes(dir + "figure.skl", skeletonText);
    writeBytes(dir + "figure-enciphered.skl", encipher(skeletonText));
    writeBytes(dir + "root.skl", "BONE root { }");
}

void writeMeshSeeds() {
    std::string dir = folder("MeshFileReader");
    // beginMesh() starts a new mesh, and the vertices, triangles and texture coordinates added
    // next belong to it. Triangle indices start again at 0 with each mesh, and each vertex gets
    // one texture coordinate, in the same order.
    MeshFileWriter writer;
    writer.beginMesh("body", "face");
    // This square gives its corners as integers through addFileVertex(), while the box below
    // passes floats to addVertex(), so both ways into the writer are used.
    writer.addFileVertex(-16000, 0, -16000);
    writer.addFileVertex(16000, 0, -16000);
    writer.addFileVertex(16000, 0, 16000);
    writer.addFileVertex(-16000, 0, 16000);
    writer.addTriangle(0, 1, 2);
    writer.addTriangle(0, 2, 3);
    writer.addTexCoord(0.0f, 0.0f);
    writer.addTexCoord(1.0f, 0.0f);
    writer.addTexCoord(1.0f, 1.0f);
    writer.addTexCoord(0.0f, 1.0f);
    writer.beginMesh("arm", "frame");
    // Each 0 or 1 picks the low or high side of the box on one axis. Corner {1, 0, 1} becomes
    // (0.6, 0.55, 0.05), as the box spans 0.3 to 0.6, 0.55 to 0.65 and -0.05 to 0.05.
    const int corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (const auto& c : corners) {
        writer.addVertex(Vector3f(0.3f + 0.3f * c[0], 0.55f + 0.1f * c[1], -0.05f + 0.1f * c[2]));
        writer.addTexCoord(0.5f, 0.5f);
    }
    // Two triangles for each of the six sides, wound counter-clockwise as seen from outside. A
    // changed order of indices would turn a triangle's normal inwards.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {2, 3, 7}, {2, 7, 6}, {1, 2, 6}, {1, 6, 5}, {0, 4, 7}, {0, 7, 3}};
    for (const auto& f : faces) {
        writer.addTriangle(f[0], f[1], f[2]);
    }
    // The same meshes are written twice, the flag alone deciding whether the file is enciphered.
    // Both files are read back later for the PictureFrame and ReceivedClass seeds.
    writer.write((dir + "figure.msh").c_str(), false);
    writer.write((dir + "figure-enciphered.msh").c_str(), true);
}

void writeMotionSeeds() {
    std::string dir = folder("MotionFileReader");
    MotionFileWriter writer;
    // The second argument is the kind of track: rotation keys follow a 0 and position keys a 1.
    // The hips have one track of each kind.
    writer.beginTrack("hips", 0);
    writer.addRotationKey(0.0f, 0.0f, 0.0f, 0.0f);
    writer.addRotationKey(0.5f, 0.3f, -0.2f, 0.1f);
    writer.addRotationKey(1.0f, 0.0f, 0.0f, 0.0f);
    writer.beginTrack("hips", 1);
    writer.addPositionKey(0.0f, Vector3f(0.0f, 0.0f, 0.0f));
    writer.addPositionKey(1.0f, Vector3f(0.0f, 0.05f, 0.0f));
    writer.beginTrack("Left Shoulder", 0);
    // The form with two arguments takes time and rotation as integers, where the one above takes
    // four floats. Here 512 << 21 sets bit 30 alone.
    writer.addRotationKey(0u, 512u << 21);
    writer.addRotationKey(250u, 0u);
    // A track without any keys, followed by another one, so that a reader has to step over an
    // empty track in mid-file.
    writer.beginTrack("comment", 2);
    writer.beginTrack("head", 0);
    writer.addRotationKey(300u, 0x12345678u);
    writer.write((dir + "dance.mot").c_str());
    writeBytes(dir + "empty.mot", "");
}

// Layouts JPEG::save does not write: grey, progressive and four-component files.
void writeLibraryJpeg(const std::string& path, int components, J_COLOR_SPACE space, bool progressive) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct codec;
    jpeg_error_mgr errors;
    // The error handler has to be in place before jpeg_create_compress(), which already reports
    // through it. The standard handler ends the program on a fatal error, so the calls below need
    // no checks.
    codec.err = jpeg_std_error(&errors);
    jpeg_create_compress(&codec);
    jpeg_stdio_dest(&codec, file);
    codec.image_width = 12;
    codec.image_height = 10;
    codec.input_components = components;
    codec.in_color_space = space;
    // The defaults depend on in_color_space, which must therefore be set before. Quality and
    // progression come afterwards, as the defaults would overwrite them.
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, 75, TRUE);
    if (progressive) {
        jpeg_simple_progression(&codec);
    }
    jpeg_start_compress(&codec, TRUE);
    // Sized for the widest case, 12 pixels of four components; a grey row fills only the first 12
    // of the 48 bytes.
    JSAMPLE row[12 * 4];
    // jpeg_write_scanlines() advances next_scanline itself, so the loop ends after the tenth row
    // without a counter of its own.
    while (codec.next_scanline < codec.image_height) {
        for (int i = 0; i < 12 * components; i++) {
            // A pattern that differs from row to row and wraps at 256: i = 10 in row 3 gives 370 +
            // 33 = 403, stored as 147.
            row[i] = static_cast<JSAMPLE>((i * 37 + codec.next_scanline * 11) & 0xff);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&codec, rows, 1);
    }
    // Finishing writes out the last buffered data, so it must come before the codec is destroyed.
    // The library does not close the file it was given, hence the fclose() at the end.
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    std::fclose(file);
}

void writeJpegSeeds() {
    std::string dir = folder("JPEG");
    Image image(16, 8);
    // No value wraps here: i ends at 127, so red climbs to 254, green falls from 255 to 128, and
    // blue repeats 0 to 240 along each row.
    for (int i = 0; i < 16 * 8; i++) {
        unsigned char* p = image.getPixels() + i * 4;
        p[0] = static_cast<unsigned char>(i * 2);
        p[1] = static_cast<unsigned char>(255 - i);
        p[2] = static_cast<unsigned char>((i % 16) * 16);
        p[3] = 255;
    }
    JPEG::save(image, (dir + "colour.jpg").c_str(), 75);
    Image dot(1, 1);
    JPEG::save(dot, (dir + "dot.jpg").c_str(), 75);
    writeLibraryJpeg(dir + "grey.jpg", 1, JCS_GRAYSCALE, false);
    writeLibraryJpeg(dir + "progressive.jpg", 3, JCS_RGB, true);
    writeLibraryJpeg(dir + "cmyk.jpg", 4, JCS_CMYK, false);
    // A phone's photograph, stored on its side with the orientation that stands it upright.
    kw::test::writeOrientedPhoto(dir + "phone.jpg", 6, 8);
}

void writeExifSeeds() {
    std::string dir = folder("ExifOrientation");
    writeBytes(dir + "rotated-little.exif", kw::test::exifBlock(6, false));
    writeBytes(dir + "mirrored-big.exif", kw::test::exifBlock(2, true));
    std::string looped = kw::test::exifBlock(8, false);
    // The explicit length 4 is needed because the literal contains zero bytes. In little-endian
    // order the four bytes are the offset 8, directly behind the eight-byte TIFF header.
    looped.replace(looped.size() - 4, 4, std::string("\x08\0\0\0", 4)); // the next directory is the first again
    writeBytes(dir + "looped.exif", looped);
}

// A file that cannot be opened gives an empty string and no error, so whatever is read here must
// have been written earlier in the same run or be in the corpus already.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::in | std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The name is entered first, then the stream for that name is requested. The stream belongs to
// this function and is deleted before the builder goes on to another entry or to write().
void addEntry(ArchiveBuilder& builder, const char* name, const std::string& bytes) {
    builder.addEntry(name);
    MemoryOutputStream* stream = builder.createStream(name);
    stream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    delete stream;
}

void writeArchiveSeeds() {
    std::string dir = folder("ArchiveReader");
    // Written without a single entry, the smallest archive the builder makes.
    ArchiveBuilder((dir + "empty.pfa").c_str()).write();
    {
        // Entries of 10 and 20 bytes: the different lengths and contents make it plain when one
        // entry is read with the other's bounds.
        ArchiveBuilder two((dir + "two.pfa").c_str());
        addEntry(two, "ten", "0123456789");
        addEntry(two, "twenty", "abcdefghijklmnopqrst");
        two.write();
    }
    {
        // A mailed picture frame: the enciphered instance and its picture.
        ArchiveBuilder mail((dir + "email.pfa").c_str());
        addEntry(mail, "instance.cfg", encipher(instanceText));
        addEntry(mail, "image000.jpg", readFile(corpus + "/JPEG/dot.jpg"));
        mail.write();
    }
    {
        // A class archive of motions, with names that must never leave the extraction folder.
        ArchiveBuilder motions((dir + "class.pfa").c_str());
        addEntry(motions, "dance", readFile(corpus + "/MotionFileReader/dance.mot"));
        addEntry(motions, "empty", "");
        addEntry(motions, "sub/dance", "x");
        addEntry(motions, "..", "y");
        addEntry(motions, "C:\\autoexec.bat", "z");
        motions.write();
    }
}

// The counterpart of takePart() in FuzzInput.h: the length in two bytes, low byte first, then the
// bytes. A part of 300 bytes starts with 2c 01. Two bytes can express at most 65535, so a part has
// to stay within that.
std::string part(const std::string& bytes) {
    std::string length(2, '\0');
    length[0] = static_cast<char>(bytes.size() & 0xff);
    length[1] = static_cast<char>(bytes.size() >> 8);
    return length + bytes;
}

// A whole class in one input: skeleton, mesh file and motion clip (PictureFrameFuzz.cpp splits them).
void writePictureFrameSeeds() {
    std::string dir = folder("PictureFrame");
    std::string mesh = readFile(corpus + "/MeshFileReader/figure.msh");
    std::string motion = readFile(corpus + "/MotionFileReader/dance.mot");
    // The motion comes last and has no length in front: with the two parts cut off, it is simply
    // all that remains.
    writeBytes(dir + "figure.bin", part(skeletonText) + part(mesh) + motion);
    writeBytes(dir + "enciphered.bin", part(encipher(skeletonText)) +
                                           part(readFile(corpus + "/MeshFileReader/figure-enciphered.msh")) + motion);
}

// A class that came with a picture frame: its text, then the figure's parts (ReceivedClassFuzz.cpp splits them).
void writeReceivedClassSeeds() {
    std::string dir = folder("ReceivedClass");
    const std::string text = "PictureFrame \"Fuzz\" {\n  Mesh \"figure.msh\"\n  Skeleton \"figure.skl\"\n"
                             "  Color \"body\" 1 0.5 0\n  Color \"face\" 1 1 1\n  Texture \"face\" \"\"\n"
                             "  Animation \"dance.mot\" 1\n  PreviewAnimation \"dance.mot\"\n}\n";
    std::string mesh = readFile(corpus + "/MeshFileReader/figure.msh");
    std::string motion = readFile(corpus + "/MotionFileReader/dance.mot");
    writeBytes(dir + "class.bin", part(text) + part(skeletonText) + part(mesh) + motion);
    // Class text, skeleton and mesh are enciphered here, while the motion is the same plain clip
    // as in the other seed.
    writeBytes(dir + "enciphered.bin", part(encipher(text)) + part(encipher(skeletonText)) +
                                           part(readFile(corpus + "/MeshFileReader/figure-enciphered.msh")) + motion);
}

// The command lines the system passes to a screensaver, and the program's own.
void writeCommandLineSeeds() {
    std::string dir = folder("CommandLine");
    // Pairs of a seed's file name and the command line it holds. The lines vary in slash or dash,
    // in upper or lower case, and in a blank or a colon before the number.
    const char* lines[][2] = {{"screensaver", "/s"},        {"preview", "/p 1234"},   {"configure", "-c:5678"},
                              {"password", "/a 99"},        {"email", "-e"},          {"list", "/l:12"},
                              {"blanks", "  /S  "},         {"empty", ""},
                              {"archive", "-f C:\\Mail\\Dancer.PFA"},
                              {"quoted", "-f \"C:\\My Mail\\Dancer.pfa\""}};
    for (const auto& line : lines) writeBytes(dir + line[0], line[1]);
}

} // namespace

// Answers of a submission server: the decisions, a header block, line ends of both kinds.
void writeSubmissionAnswerSeeds() {
    std::string dir = folder("SubmissionAnswer");
    const char* const answers[] = {
        "\x07HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 8\r\n\r\nSUCCESS\n",
        "\x02HTTP/1.1 200 OK\nConnection: close\n\nFAILURE: archive too large\n",
        "\x20HTTP/1.1 500 Internal Server Error\r\n\r\n<html><body>error</body></html>",
        "\0FAILURE:no blank\nSUCCESS",
    };
    int n = 0;
    for (const char* answer : answers) {
        // Measuring from the second character and adding one keeps the first byte even when it is
        // zero. The last answer starts with such a byte: plain strlen() would give 0, this gives
        // 24 + 1 = 25.
        writeBytes(dir + "answer" + std::to_string(n++), std::string(answer, std::strlen(answer + 1) + 1));
    }
}

// Form bodies as the program sends them: one and three recipients, a name with a comma, a small archive.
void writeSubmissionFormSeeds() {
    std::string dir = folder("SubmissionForm");
    // One request serves both seeds and grows in between. Names and addresses are parallel lists,
    // so each name appended needs its address appended as well.
    MailRequest request;
    request.senderName = "Ann Lee";
    request.senderEmail = "ann@host.de";
    request.recipientNames.append("Lee, Bob");
    request.recipientEmails.append("bob@host.de");
    String body;
    // The length is spelled out because the bytes contain zeros, at the first of which the string
    // would otherwise end.
    const std::string archive("kw00\x00\x00\x80\x3f\x00\x00\x00\x00", 12); // no entries
    String data;
    Base64::encode(archive.data(), static_cast<int>(archive.size()), data);
    SubmissionRequest::buildBody(request, data, body);
    writeBytes(dir + "one", body.getText());
    request.recipientNames.append("Carl");
    request.recipientEmails.append("carl@host.com");
    // A name with a single byte above 0x7f, which is not valid UTF-8 by itself.
    request.recipientNames.append("Zo\xeb");
    request.recipientEmails.append("zoe@h.co.uk");
    SubmissionRequest::buildBody(request, data, body);
    writeBytes(dir + "three", body.getText());
}

// Whole requests to the submission service: the program's own (a real picture frame archive, lines ending in a
// line feed alone), with a stray line end, twice on one connection, the same body chunked, and the heads whose
// framing could be read two ways, each with a second request behind it.
void writeSubmissionServiceSeeds() {
    std::string dir = folder("SubmissionService");
    std::string work = std::filesystem::temp_directory_path() / "zt-seeds-submission";
    std::filesystem::create_directories(work);
    PictureFrameDescription instance;
    instance.setClassName("Jiglet");
    instance.setName("Sunny");
    instance.appendMaterialTexture("face", "face0001");
    // The file name equals the texture name given to the instance, so the submission finds a
    // picture of 300 bytes in the work folder.
    writeBytes(work + "/face0001", std::string(300, 'p'));
    MailRequest request;
    request.senderName = "Ann Lee";
    request.senderEmail = "ann@host.de";
    request.recipientNames.append("Bob");
    request.recipientEmails.append("bob@host.de");
    kw::test::RecordingSocket socket;
    String error;
    // The recording socket keeps what is sent, and getSent() hands it back as the text of the
    // request. The work folder must last until this call is over, as the picture is in it.
    PictureFrameSubmission(work.c_str(), instance, request).send(socket, "127.0.0.1", 80, error);
    std::filesystem::remove_all(work);
    const std::string& program = socket.getSent();
    writeBytes(dir + "program", program);
    writeBytes(dir + "stray-line-end", program + "\r\n");
    writeBytes(dir + "twice", program + program);
    // The first empty line ends the header fields, which close with a line feed alone; the body
    // starts two characters after its beginning.
    size_t bodyAt = program.find("\n\n") + 2;
    // Everything ahead of the length field, so that the seeds below can state the body's size in
    // their own way.
    std::string head = program.substr(0, program.find("Content-length:"));
    std::string body = program.substr(bodyAt);
    char size[16];
    // A chunk's size is written in hexadecimal: a body of 300 bytes would be announced as 12c. The
    // chunk of size 0 behind it ends the body.
    std::snprintf(size, sizeof size, "%zx", body.size());
    writeBytes(dir + "chunked", head + "Transfer-Encoding: chunked\r\n\r\n" + size + "\r\n" + body + "\r\n0\r\n\r\n");
    // The length field and any fields after it, with the final line feed but without the empty
    // line: bodyAt - 1 is the position of that line's own line feed.
    std::string length = program.substr(head.size(), bodyAt - 1 - head.size());
    std::string noHost = program;
    // Removes the whole Host line; the + 1 takes its line feed along, as an empty line left behind
    // would end the header early.
    noHost.erase(noHost.find("Host: "), noHost.find('\n', noHost.find("Host: ")) + 1 - noHost.find("Host: "));
    // All the fields with the last line feed but no empty line, so each seed can append a field
    // and then close the header itself.
    std::string fields = program.substr(0, bodyAt - 1);
    // In length-and-chunked, a reader that goes by chunks ends the body at the 0 and finds a
    // second request, while one that goes by the length takes the start of that request as the
    // body. In bare-cr and folded, a second length of 0 counts only for a reader that sees a new
    // field there. The zero byte in nul-in-value needs the explicit length 13. The last two seeds
    // stop after their own body.
    const struct {
        const char* name;
        std::string bytes;
    } framings[] = {
        {"two-lengths", head + "Content-length: 0\n" + length + "\n" + body + program},
        {"length-and-chunked", head + length + "Transfer-Encoding: chunked\n\n0\n\n" + program},
        {"unknown-coding", head + "Transfer-Encoding: gzip, chunked\n\n" + program},
        {"no-host", noHost + program},
        {"nul-in-value", fields + std::string("X-Note: a\0b\n\n", 13) + body + program},
        {"bare-cr", fields + "X-Note: a\rContent-length: 0\n\n" + body + program},
        {"folded", fields + "X-Note: a\n Content-length: 0\n\n" + body + program},
        {"blank-before-colon", fields + "Content-length : 0\n\n" + body + program},
        {"expect-continue", fields + "Expect: 100-continue\n\n" + body},
        {"forwarded", fields + "X-Forwarded-For: 192.0.2.1, \xff\x1b[1m\n\n" + body},
    };
    for (const auto& framing : framings) {
        writeBytes(dir + framing.name, framing.bytes);
    }
}

int main(int argc, char** argv) {
    // Exactly one argument is accepted; otherwise nothing is written and the exit status is 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: zt_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    corpus = argv[1];
    writeConfigurationSeeds();
    writeCommandLineSeeds();
    writeSkeletonSeeds();
    writeMeshSeeds();
    writeMotionSeeds();
    writeJpegSeeds();
    writeExifSeeds();
    // The order matters from here on: the archives take in JPEG/dot.jpg and
    // MotionFileReader/dance.mot, and the two calls after this one read the mesh files and the
    // same motion. Their writers must have run before.
    writeArchiveSeeds();
    writePictureFrameSeeds();
    writeReceivedClassSeeds();
    writeSubmissionAnswerSeeds();
    writeSubmissionFormSeeds();
    writeSubmissionServiceSeeds();
    return 0;
}
