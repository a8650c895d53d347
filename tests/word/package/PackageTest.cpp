// Opening and saving documents: raw copies, kept XML declarations and
// prefixes, atomic replacement, damaged packages, text documents.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "base/Utf.h"
#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Application.h"
#include "word/Document.h"
#include "word/EngineError.h"
#include "word/package/Package.h"
#include "word/package/Zip.h"

namespace tarnwick::word::test {
namespace {

using testing::docxParts;
using testing::kWordNamespaces;
using testing::Parts;
using testing::partsOf;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;
using testing::zipOf;

using text::u16;

// Opens the path as a Document and returns the EngineError message if the constructor throws, or
// an empty string if the file opens; an empty result contains no non-empty `mentions`, so a file
// that opens fails the damaged-case check below.
std::string errorOf(const std::filesystem::path& p) {
    try {
        Document d(p, u"", u"");
    } catch (const EngineError& e) {
        return e.what();
    }
    return "";
}

TEST(PackageSave, UnchangedEntriesAreCopiedByteForByte) {
    TempFolder dir;
    // The extra media entry holds binary bytes, so any re-encoding of unchanged entries would show
    // in the raw comparison below.
    Parts parts = docxParts("<w:p><w:r><w:t>Old text</w:t></w:r></w:p>", "", {{"word/media/x.bin", "\x01\x02raw"}});
    std::string original = zipOf(parts);
    writeFile(dir / "a.docx", original);
    Document doc(dir / "a.docx", u"", u"");
    // Characters 0 to 3 of the story are "Old", so the run becomes "New text" and only
    // word/document.xml has new content.
    doc.mainStory().replace(0, 3, u"New");
    doc.Save();
    std::string saved = readFile(dir / "a.docx");
    ZipArchive before(original), after(saved);
    ASSERT_EQ(before.entries().size(), after.entries().size());
    for (size_t i = 0; i < before.entries().size(); ++i) {
        EXPECT_EQ(before.entries()[i].name, after.entries()[i].name);  // order kept
        // The main part is the one entry allowed to differ; every other entry must match its raw
        // bytes at the same index.
        if (before.entries()[i].name == "word/document.xml") continue;
        EXPECT_EQ(before.rawEntry(i), after.rawEntry(i)) << before.entries()[i].name;
    }
    // Index 2 is taken as the main part, the position docxParts gives it here and in the
    // strict-namespace test.
    std::string xml = partsOf(saved)[2].second;
    // Declaration, namespace declarations and prefixes stay as they were.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u) << xml;
    // The root start tag must still carry the fixture's namespace declarations in order, followed
    // by mc:Ignorable, so a rewritten part that regenerated its namespaces would fail.
    EXPECT_NE(xml.find(std::string("<w:document ") + kWordNamespaces + " mc:Ignorable=\"w14\">"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<w:t>New text</w:t>"), std::string::npos);
}

TEST(PackageSave, SavingWithoutChangeKeepsEveryPart) {
    TempFolder dir;
    std::string original = zipOf(docxParts("<w:p><w:r><w:t>x</w:t></w:r></w:p>"));
    writeFile(dir / "a.docx", original);
    Document doc(dir / "a.docx", u"", u"");
    (void)doc.mainStory().text();
    doc.Save();
    EXPECT_EQ(readFile(dir / "a.docx"), original);
}

// A document nothing changed is not written at all: the same file (inode)
// with its times, for a package and for plain text alike.
TEST(PackageSave, SavingWithoutChangeDoesNotWriteTheFile) {
    TempFolder dir;
    writeFile(dir / "a.docx", zipOf(docxParts("<w:p><w:r><w:t>apple</w:t></w:r></w:p>")));
    writeFile(dir / "t.txt", "apple\r\n");
    for (const char* name : {"a.docx", "t.txt"}) {
        const auto path = dir / name;
        // The first entry sets the access time and the second the modification time; the non-zero
        // nanoseconds make a rewrite visible even at nanosecond precision.
        const timespec old[2] = {{1000000000, 5}, {1000000000, 7}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        {
            Document doc(path, u"", u"");
            Range r = doc.Range();
            // "pear" is in neither file, so the replace-all changes nothing and the document must
            // still report itself saved.
            r.Find().Text(u"pear");  // found nowhere
            r.Find().Replacement().Text(u"plum");
            r.Find().Execute(wdReplaceAll);
            EXPECT_TRUE(doc.Saved()) << name;
            doc.Save();
        }
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // The same inode and modification time show that Save wrote nothing; the inner scope
        // closes the document before the file is examined.
        EXPECT_EQ(after.st_ino, before.st_ino) << name;
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << name;
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << name;

        // A replacement makes it a document to write.
        Document doc(path, u"", u"");
        Range r = doc.Range();
        r.Find().Text(u"apple");
        r.Find().Replacement().Text(u"plum");
        r.Find().Execute(wdReplaceAll);
        EXPECT_FALSE(doc.Saved()) << name;
        doc.Save();
        struct stat written {};
        ASSERT_EQ(::stat(path.c_str(), &written), 0);
        // After a real replacement the saved file is a new one, so its inode differs from the
        // original.
        EXPECT_NE(written.st_ino, before.st_ino) << name;
    }
}

TEST(PackageSave, PermissionBitsKeptAndReadOnlyFilesRefused) {
    TempFolder dir;
    writeFile(dir / "a.docx", zipOf(docxParts("<w:p><w:r><w:t>x</w:t></w:r></w:p>")));
    ::chmod((dir / "a.docx").c_str(), 0640);
    {
        Document doc(dir / "a.docx", u"", u"");
        doc.mainStory().replace(0, 1, u"y");
        doc.Save();
    }
    struct stat st {};
    ASSERT_EQ(::stat((dir / "a.docx").c_str(), &st), 0);
    // The rewritten file keeps the original 0640 permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Root ignores permission bits, so a 0440 file would open writable and the refusal could not
    // be checked.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    ::chmod((dir / "a.docx").c_str(), 0440);
    Document doc(dir / "a.docx", u"", u"");
    EXPECT_TRUE(doc.ReadOnly());
    EXPECT_THROW(doc.Save(), EngineError);
}

TEST(PackageSave, AFailedSaveLeavesTheOriginalUntouched) {
    TempFolder dir;
    std::string original = zipOf(docxParts("<w:p><w:r><w:t>x</w:t></w:r></w:p>"));
    writeFile(dir / "a.docx", original);
    Document doc(dir / "a.docx", u"", u"");
    doc.mainStory().replace(0, 1, u"y");
    // The temporary file cannot grow beyond a few bytes: the write fails half-way.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // SIGXFSZ is ignored so that writing past RLIMIT_FSIZE fails the write call with an error
    // instead of ending the test process.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    // 64 bytes is smaller than any package written here, so the temporary file's write fails part
    // way.
    tiny.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    EXPECT_THROW(doc.Save(), EngineError);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(readFile(dir / "a.docx"), original);
    // Only a.docx remains: the failed save removed its temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary file left
}

TEST(PackageSave, NewParagraphsAndSpecialCharactersReopen) {
    TempFolder dir;
    writeFile(dir / "a.docx", zipOf(docxParts("<w:p><w:r><w:t>a b</w:t></w:r></w:p>")));
    {
        Document doc(dir / "a.docx", u"", u"");
        // Index 1 is the space in "a b"; the markup characters must be escaped, the \r makes a new
        // paragraph and the tab a tab, so reopening gives "a<&>\r\t\"b\r".
        doc.mainStory().replace(1, 2, u"<&>\r\t\"");
        doc.Save();
    }
    Document again(dir / "a.docx", u"", u"");
    EXPECT_EQ(again.mainStory().text(), u"a<&>\r\t\"b\r");
}

struct DamagedCase {
    const char* name;
    std::string bytes;
    const char* fileName;
    // A substring the error message must contain.
    const char* mentions;
};

std::vector<DamagedCase> damagedCases() {
    Parts noMain = docxParts("<w:p/>");
    // Erasing index 2 removes word/document.xml from the package.
    noMain.erase(noMain.begin() + 2);
    // The w:t element is closed by </w:r>, so the XML is not well-formed.
    Parts malformed = docxParts("<w:p><w:r><w:t>unclosed</w:r></w:p>");
    std::string truncated = zipOf(docxParts("<w:p/>"));
    // Half the bytes of a valid package: the end of the archive is cut off.
    truncated.resize(truncated.size() / 2);
    // The second entry of a small package with its declared size (local
    // header and directory) set to another value.
    auto withDeclaredSize = [](uint32_t size) {
        ZipWriter w;
        ZipEntry types, rels;
        types.name = "[Content_Types].xml";
        w.addDeflated(types, docxParts("")[0].second, 6);
        rels.name = "_rels/.rels";
        // A mebibyte of one letter at level 9 deflates to about a kilobyte, which the three size
        // claims below are measured against.
        w.addDeflated(rels, std::string(1 << 20, 'a'), 9);
        std::string bytes = w.finish("");
        ZipArchive z(bytes);
        const ZipEntry& e = z.entries()[1];
        // Offset 22 of the local header and 24 of the central directory entry are the zip format's
        // uncompressed-size fields, both patched so the two agree.
        for (uint64_t at : {e.localHeaderOffset + 22, e.centralOffset + 24})
            for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xff);
        return bytes;
    };
    return {
        {"NotAZip", "just some text, not a package", "a.docx", "zip"},
        {"Truncated", truncated, "a.docx", "truncated"},
        {"NoMainPart", zipOf(noMain), "a.docx", "word/document.xml"},
        {"MalformedXml", zipOf(malformed), "a.docx", "not well-formed"},
        // Claims 10 bytes but inflates to far more.
        {"LyingSizes", withDeclaredSize(10), "a.docx", "decompress"},
        // Claims 2 MiB of its 1 MiB: within what its data could hold, short of it.
        {"ShortOfItsSize", withDeclaredSize(2u << 20), "a.docx", "wrong size"},
        // Claims 400 MiB from about a kilobyte of data: beyond any deflate ratio, refused before inflating.
        {"BeyondAnyRatio", withDeclaredSize(400u << 20), "a.docx", "declares more than its data can hold"},
        {"UnknownFormat", "{\\rtf1}", "a.rtf", ".rtf"},
    };
}

TEST(PackageOpen, DamagedOrForeignFilesFailWithAClearDescription) {
    for (const DamagedCase& c : damagedCases()) {
        TempFolder dir;
        // Each case gets its own folder; the file name matters, since the .rtf case is refused by
        // its extension.
        writeFile(dir / c.fileName, c.bytes);
        std::string error = errorOf(dir / c.fileName);
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.name << ": " << error;
    }
}

TEST(PackageOpen, ApplicationOpensAndClosesDocuments) {
    TempFolder dir;
    // An upper-case .DOTX extension still opens as a package.
    writeFile(dir / "a.DOTX", zipOf(docxParts("<w:p><w:r><w:t>t</w:t></w:r></w:p>")));
    Application app;
    Document& d = app.Documents().Open(text::fromUtf8((dir / "a.DOTX").string()), u"", u"qvz");
    // End 2 covers the "t" and the story's final paragraph mark.
    EXPECT_EQ(d.Range().End(), 2);
    EXPECT_EQ(app.Documents().Count(), 1);
    EXPECT_THROW(app.Documents().Open(text::fromUtf8((dir / "missing.docx").string())), EngineError);
    app.Quit();
    // Quit closes every open document, leaving none in the collection.
    EXPECT_EQ(app.Documents().Count(), 0);
}

TEST(PackageOpen, StrictNamespacesReadTheSame) {
    TempFolder dir;
    Parts parts = docxParts("<w:p><w:r><w:t>strict</w:t></w:r></w:p>");
    std::string& xml = parts[2].second;
    // Only the first occurrence of the transitional main namespace is swapped for the strict one;
    // the text must read the same and the document must report strict.
    xml.replace(xml.find("http://schemas.openxmlformats.org/wordprocessingml/2006/main"),
                std::string("http://schemas.openxmlformats.org/wordprocessingml/2006/main").size(),
                "http://purl.oclc.org/ooxml/wordprocessingml/main");
    writeFile(dir / "s.docx", zipOf(parts));
    Document doc(dir / "s.docx", u"", u"");
    EXPECT_TRUE(doc.isStrict());
    EXPECT_EQ(doc.mainStory().text(), u"strict\r");
}

// --- headers, footers and text boxes -------------------------------------------------

TEST(Sections, HeadersAndFootersComeFromTheFirstSection) {
    TempFolder dir;
    const char* rels =
        "<Relationship Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
        "Target=\"header1.xml\"/><Relationship Id=\"rId6\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" Target=\"footer1.xml\"/>";
    Parts extra{{"word/header1.xml", std::string("<?xml version=\"1.0\"?><w:hdr ") + kWordNamespaces +
                                         "><w:p><w:r><w:t>Head</w:t></w:r></w:p></w:hdr>"},
                {"word/footer1.xml", std::string("<?xml version=\"1.0\"?><w:ftr ") + kWordNamespaces +
                                         "><w:p><w:r><w:t>Foot</w:t></w:r></w:p></w:ftr>"}};
    // The section properties in the first paragraph end the first section, which holds the header
    // and footer references; the trailing sectPr ends a second section.
    writeFile(dir / "h.docx",
              zipOf(docxParts("<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"first\" r:id=\"rId5\"/>"
                              "<w:footerReference w:type=\"default\" r:id=\"rId6\"/></w:sectPr></w:pPr></w:p>"
                              "<w:p/><w:sectPr/>",
                              rels, extra)));
    Document doc(dir / "h.docx", u"", u"");
    Section& s = doc.Sections(1);
    // Three headers are listed; the reference of type "first" is item 2 and the unreferenced item
    // 1 reads empty, while the "default" footer is item 1.
    EXPECT_EQ(s.Headers().Count(), 3);
    EXPECT_EQ(s.Headers().Item(1).Range().Text(), u"");
    EXPECT_EQ(s.Headers().Item(2).Range().Text(), u"Head\r");
    EXPECT_EQ(s.Footers().Item(1).Range().Text(), u"Foot\r");
    // Only three items exist, so item 4 throws.
    EXPECT_THROW(s.Headers().Item(4), EngineError);
    Range r = s.Headers().Item(2).Range();
    r.Text(u"New");
    // serialise gives the package bytes without writing the file; the edited header holds the new
    // text and the untouched footer part is byte-identical.
    std::string saved = doc.serialise();
    Parts after = partsOf(saved);
    for (const auto& [name, content] : after) {
        if (name == "word/header1.xml") {
            EXPECT_NE(content.find("<w:t>New</w:t>"), std::string::npos) << content;
        }
        if (name == "word/footer1.xml") {
            EXPECT_EQ(content, extra[1].second);
        }
    }
}

TEST(TextBoxes, BothCopiesChangeAndTheBodyDoesNot) {
    TempFolder dir;
    std::string box = "<w:txbxContent><w:p><w:r><w:t>Old name</w:t></w:r></w:p></w:txbxContent>";
    // The same text box appears in both the mc:Choice drawing and the mc:Fallback VML shape.
    writeFile(
        dir / "t.docx",
        zipOf(docxParts("<w:p><w:r><w:t>body</w:t></w:r><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\">"
                        "<w:drawing><wp:anchor><wps:wsp><wps:txbx>" +
                        box +
                        "</wps:txbx></wps:wsp></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict>"
                        "<v:shape style=\"position:absolute\"><v:textbox>" +
                        box + "</v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>")));
    Document doc(dir / "t.docx", u"", u"");
    std::vector<Story*> boxes = doc.stories(StoryKind::TextBox);
    // The two copies form one text-box story, and neither adds text to the main story.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->text(), u"Old name\r");
    EXPECT_EQ(doc.mainStory().text(), u"body\r");
    // Replacing "Old" in the text box must change both copies in the XML.
    boxes[0]->replace(0, 3, u"New");
    std::string xml = partsOf(doc.serialise())[2].second;
    size_t first = xml.find("<w:t>New name</w:t>");
    ASSERT_NE(first, std::string::npos) << xml;
    // Searching again past the first match finds the second copy.
    EXPECT_NE(xml.find("<w:t>New name</w:t>", first + 1), std::string::npos) << xml;
    EXPECT_EQ(xml.find("Old"), std::string::npos);
}

// --- text documents ---------------------------------------------------------------------

struct TextFileCase {
    const char* name;
    std::string bytes;
    std::u16string story;
    std::string afterReplacingBWithX;
};

TEST(PlainTextDocuments, EncodingAndLineEndsAreKept) {
    // Each file keeps its encoding, byte-order mark and line-end style; the story always ends in
    // \r, a missing final line end stays missing on save, and an empty file reads as "\r" and
    // saves back empty.
    const std::vector<TextFileCase> cases = {
        {"Utf8Crlf", "a b\r\nb\r\n", u"a b\rb\r", "a x\r\nx\r\n"},
        {"Utf8BomLf", "\xEF\xBB\xBF\xC3\xA9 b\nz", u"\u00e9 b\rz\r", "\xEF\xBB\xBF\xC3\xA9 x\nz"},
        {"Cp1252Cr", "\xE9 b\rb", u"\u00e9 b\rb\r", "\xE9 x\rx"},
        {"Utf16Le",
         std::string("\xFF\xFE"
                     "b\0\r\0\n\0",
                     8),
         u"b\r",
         std::string("\xFF\xFE"
                     "x\0\r\0\n\0",
                     8)},
        {"Utf16Be", std::string("\xFE\xFF\0b\0\n", 6), u"b\r", std::string("\xFE\xFF\0x\0\n", 6)},
        {"Empty", "", u"\r", ""},
    };
    for (const TextFileCase& c : cases) {
        TempFolder dir;
        writeFile(dir / "t.txt", c.bytes);
        Document doc(dir / "t.txt", u"", u"");
        EXPECT_EQ(doc.mainStory().text(), c.story) << c.name;
        Range r = doc.Range();
        r.Find().Text(u"b");
        r.Find().Replacement().Text(u"x");
        r.Find().Execute(wdReplaceAll);
        doc.Save();
        EXPECT_EQ(readFile(dir / "t.txt"), c.afterReplacingBWithX) << c.name;
    }
}

TEST(PlainTextDocuments, ParagraphMarksBecomeLineEndsAndUnwritableTextFailsTheSave) {
    TempFolder dir;
    writeFile(dir / "t.asc", "one two\r\n");
    {
        Document doc(dir / "t.asc", u"", u"");
        // Characters 3 to 4 are the space in "one two"; the new paragraph mark is written with the
        // file's CRLF line end.
        doc.mainStory().replace(3, 4, u"\r");
        doc.Save();
    }
    EXPECT_EQ(readFile(dir / "t.asc"), "one\r\ntwo\r\n");
    // The byte E9 here is read as Windows-1252, so that encoding is kept for saving.
    writeFile(dir / "w.ans", "caf\xE9 b");
    Document doc(dir / "w.ans", u"", u"");
    doc.mainStory().replace(0, 1, u"\u4e2d");  // no Windows-1252 form
    // The failed save leaves the file's bytes as they were.
    EXPECT_THROW(doc.Save(), EngineError);
    EXPECT_EQ(readFile(dir / "w.ans"), "caf\xE9 b");
}

// Text that does not decode cleanly in its encoding would come back changed
// (bytes turned into U+FFFD) when the document is saved: such files are refused.
TEST(PlainTextDocuments, IllFormedTextIsRefusedAndLeftAlone) {
    // Odd UTF-16 length, lone surrogates in either byte order and an invalid UTF-8 byte after a
    // BOM each make the constructor throw, and the file stays byte-identical.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"Utf16LeOddLength", std::string("\xFF\xFEh\x0D\x00i\x00", 7)},
        {"Utf16LeLoneHighSurrogate", std::string("\xFF\xFE\x3D\xD8"
                                                 "b\0",
                                                 6)},
        {"Utf16BeLoneLowSurrogate", std::string("\xFE\xFF\xDC\x00\0b", 6)},
        {"Utf8BomThenBadByte",
         "\xEF\xBB\xBF"
         "caf\xE9 b"},
    };
    for (const auto& [name, bytes] : cases) {
        TempFolder dir;
        writeFile(dir / "t.txt", bytes);
        EXPECT_THROW(Document(dir / "t.txt", u"", u""), EngineError) << name;
        EXPECT_EQ(readFile(dir / "t.txt"), bytes) << name;
    }
}

}  // namespace
}  // namespace tarnwick::word::test
