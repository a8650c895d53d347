// Places a document does not have (a missing header or footer) read as an
// empty story: one shared story however often they are visited, so a run's
// memory does not grow with rows times places.
#include <gtest/gtest.h>

#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/Section.h"

namespace tarnwick::word::test {
namespace {

using testing::docxParts;
using testing::TempFolder;
using testing::writeFile;
using testing::zipOf;

TEST(EmptyStory, MissingHeadersAndFootersShareOneStoryUntilWrittenTo) {
    TempFolder dir;
    writeFile(dir / "a.docx", zipOf(docxParts("<w:p><w:r><w:t>Body</w:t></w:r></w:p>")));
    Document doc(dir / "a.docx", u"", u"");
    Section& section = doc.Sections(1);
    Story* shared = &section.Headers().Item(1).Range().story();
    // As a long list does: every row, every kind of header and footer.
    for (int row = 0; row < 1000; ++row) {
        for (int i = 1; i <= 3; ++i) {
            ASSERT_EQ(&section.Headers().Item(i).Range().story(), shared);
            ASSERT_EQ(&section.Footers().Item(i).Range().story(), shared);
        }
    }
    // What one place wrote is never seen by another: the next caller gets a fresh story.
    Range written = section.Headers().Item(1).Range();
    written.Text(u"x");
    Range next = section.Footers().Item(1).Range();
    EXPECT_NE(&next.story(), shared);
    EXPECT_EQ(next.Text(), u"");
    EXPECT_EQ(written.Text(), u"x");
    EXPECT_EQ(&section.Footers().Item(2).Range().story(), &next.story());
}

}  // namespace
}  // namespace tarnwick::word::test
