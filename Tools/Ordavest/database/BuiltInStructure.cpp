// The built-in structure description: every table, field and index of the
// photo and gallery database as the server makes them, one entry per line
// with blank lines between.  It is written whole into a missing structure
// file beside a writable database.  Registered as the program's resource
// "ZIDU_STRUCT" of type "STRUCT".
#include "Tools/Ordavest/database/BuiltInStructure.h"

#include <cstring>

#include "Platform/kernel/Resources.h"

namespace {

// A TABLE line opens a table, and the lines starting with ~ repeat its name before a FIELD or
// INDEX entry. FIELD holds name, data type, defined size and index flag, in the order AddField
// takes them: FIELD(Name,0,255,1) is type 0, size 255, with its own index. INDEX has four column
// places, and unused ones stay empty but keep their commas, as in INDEX(ParentID,Name,,); a
// leading minus, as in -SubDirNr, marks a descending column. Some fields are listed twice with
// different values, such as Created in Img with size 0 and later 20, so line order matters and
// names are not unique.
const char kBuiltInStructure[] = R"STRUCT(TABLE(GalDirs)

~TABLE(GalDirs):FIELD(ParentID,1,0,1)

~TABLE(GalDirs):FIELD(Name,0,255,0)

~TABLE(GalDirs):FIELD(Flags,1,0,0)

~TABLE(GalDirs):FIELD(NavSort,1,0,0)

~TABLE(GalDirs):FIELD(NavIdx,1,0,1)

~TABLE(GalDirs):FIELD(NavIdxGuid,5,0,1)

~TABLE(GalDirs):FIELD(NavList,0,0,0)

~TABLE(GalDirs):FIELD(Childs,1,0,0)

~TABLE(GalDirs):FIELD(Objects,1,0,0)

~TABLE(GalDirs):INDEX(ParentID,Name,,)

TABLE(SetDirs)

~TABLE(SetDirs):FIELD(ParentID,1,0,0)

~TABLE(SetDirs):FIELD(Name,0,255,0)

~TABLE(SetDirs):FIELD(Flags,1,0,0)

~TABLE(SetDirs):FIELD(Childs,1,0,0)

~TABLE(SetDirs):FIELD(Objects,1,0,0)

~TABLE(SetDirs):INDEX(ParentID,Name,,)

TABLE(ProjDirs)

~TABLE(ProjDirs):FIELD(ParentID,1,0,0)

~TABLE(ProjDirs):FIELD(Name,0,255,0)

~TABLE(ProjDirs):FIELD(Flags,1,0,0)

~TABLE(ProjDirs):FIELD(Childs,1,0,0)

~TABLE(ProjDirs):FIELD(Objects,1,0,0)

~TABLE(ProjDirs):INDEX(ParentID,Name,,)

TABLE(PubTime)

~TABLE(PubTime):FIELD(GalID,1,0,0)

~TABLE(PubTime):FIELD(FtpID,1,0,0)

~TABLE(PubTime):FIELD(LastPub,1,0,0)

~TABLE(PubTime):FIELD(OutdRsn,1,0,0)

~TABLE(PubTime):FIELD(PubState,1,0,0)

~TABLE(PubTime):INDEX(GalID,FtpID,,)

TABLE(Rera)

~TABLE(Rera):FIELD(Guid,5,0,1)

~TABLE(Rera):FIELD(DirID,1,0,0)

~TABLE(Rera):FIELD(Name,0,255,1)

~TABLE(Rera):FIELD(FSPath,0,255,1)

~TABLE(Rera):FIELD(UNam,0,255,1)

~TABLE(Rera):FIELD(UserURL,0,255,0)

~TABLE(Rera):FIELD(PuSD,0,0,0)

~TABLE(Rera):FIELD(AutoGal,1,0,0)

~TABLE(Rera):FIELD(IsSet,1,0,0)

~TABLE(Rera):FIELD(AutoEdit,1,0,0)

~TABLE(Rera):FIELD(Flags,1,0,0)

~TABLE(Rera):FIELD(RootGal,1,0,0)

~TABLE(Rera):FIELD(UpdateFlag,1,0,0)

~TABLE(Rera):FIELD(ProjID,1,0,1)

~TABLE(Rera):FIELD(LinkedDesignID,1,0,0)

~TABLE(Rera):FIELD(Created,0,0,0)

~TABLE(Rera):FIELD(Modified,0,0,0)

~TABLE(Rera):FIELD(ModifiedGuid,5,0,0)

~TABLE(Rera):INDEX(DirID,IsSet,Name,)

~TABLE(Rera):INDEX(IsSet,DirID,,)

~TABLE(Rera):INDEX(ProjID,AutoGal,,)

~TABLE(Rera):INDEX(LinkedDesignID,AutoGal,,)

~TABLE(Rera):INDEX(RootGal,AutoGal,,)

TABLE(Guids)

~TABLE(Guids):FIELD(Guid,5,0,1)

~TABLE(Guids):FIELD(Name,0,0,0)

TABLE(LiPi)

~TABLE(LiPi):FIELD(GalID,1,0,1)

~TABLE(LiPi):FIELD(PNIG,0,255,1)

~TABLE(LiPi):FIELD(OdIG,1,0,1)

~TABLE(LiPi):FIELD(LinkType,1,0,0)

~TABLE(LiPi):FIELD(LinkStr,0,0,0)

~TABLE(LiPi):FIELD(LinkGalID,1,0,0)

~TABLE(LiPi):FIELD(LinkGalGUID,5,0,1)

~TABLE(LiPi):FIELD(UnNa,0,255,1)

~TABLE(LiPi):FIELD(SrcType,1,0,0)

~TABLE(LiPi):FIELD(GiInv,1,0,1)

~TABLE(LiPi):FIELD(LinkEnum,1,0,0)

~TABLE(LiPi):FIELD(DesignIdx,1,0,0)

~TABLE(LiPi):FIELD(LinkPrjID,1,0,1)

~TABLE(LiPi):FIELD(LinkType,1,0,1)

~TABLE(LiPi):INDEX(GalID,DesignIdx,PNIG,)

~TABLE(LiPi):INDEX(GalID,DesignIdx,LinkType,)

~TABLE(LiPi):INDEX(LinkGalID,DesignIdx,LinkType,)

~TABLE(LiPi):INDEX(LinkGalID,LinkType,LinkStr,)

~TABLE(LiPi):INDEX(GalID,DesignIdx,GiInv,)

TABLE(Publish)

~TABLE(Publish):FIELD(FTPid,1,0,0)

~TABLE(Publish):FIELD(ProjID,1,0,0)

~TABLE(Publish):FIELD(DirName,0,255,0)

~TABLE(Publish):FIELD(SubDirNr,1,0,0)

~TABLE(Publish):FIELD(PubName,0,255,0)

~TABLE(Publish):FIELD(FSize,1,0,0)

~TABLE(Publish):FIELD(LstUp,1,0,0)

~TABLE(Publish):FIELD(FType,1,0,0)

~TABLE(Publish):FIELD(ChkSum,1,0,0)

~TABLE(Publish):FIELD(CreateTime,1,0,0)

~TABLE(Publish):FIELD(ModifTime,1,0,0)

~TABLE(Publish):FIELD(RefCnt,1,0,0)

~TABLE(Publish):FIELD(Stat,1,0,1)

~TABLE(Publish):INDEX(ChkSum,FSize,DirName,)

~TABLE(Publish):INDEX(FType,FTPid,Stat,)

~TABLE(Publish):INDEX(PubName,FTPid,,)

~TABLE(Publish):INDEX(PubName,ProjID,,)

~TABLE(Publish):INDEX(FTPid,Stat,,)

~TABLE(Publish):INDEX(FTPid,LstUp,RefCnt,)

~TABLE(Publish):INDEX(RefCnt,FTPid,Stat,)

~TABLE(Publish):INDEX(FTPid,RefCnt,,)

TABLE(PubPic)

~TABLE(PubPic):FIELD(LiPiID,1,0,1)

~TABLE(PubPic):FIELD(Seq,1,0,0)

~TABLE(PubPic):FIELD(PubID,1,0,1)

TABLE(PubHTML)

~TABLE(PubHTML):FIELD(GalID,1,0,1)

~TABLE(PubHTML):FIELD(PubID,1,0,1)

TABLE(PubDecRefCnt)

~TABLE(PubDecRefCnt):FIELD(GalID,1,0,1)

~TABLE(PubDecRefCnt):FIELD(PubID,1,0,1)

~TABLE(PubDecRefCnt):FIELD(RecGalID,1,0,0)

~TABLE(PubDecRefCnt):FIELD(DelGalID,1,0,1)

~TABLE(PubDecRefCnt):FIELD(DelGalUniqueName,0,0,1)

~TABLE(PubDecRefCnt):INDEX(GalID,RecGalID,,)

TABLE(PubLinks)

~TABLE(PubLinks):FIELD(SrcGalID,1,0,1)

~TABLE(PubLinks):FIELD(DstGalID,1,0,1)

~TABLE(PubLinks):FIELD(FtpID,1,0,1)

~TABLE(PubLinks):INDEX(SrcGalID,FtpID,DstGalID,)

TABLE(ProcInf)

~TABLE(ProcInf):FIELD(ProcID,1,0,1)

~TABLE(ProcInf):FIELD(LckGID,1,0,1)

~TABLE(ProcInf):FIELD(LckDsnIdx,1,0,0)

TABLE(ImgDirs)

~TABLE(ImgDirs):FIELD(ParentID,1,0,0)

~TABLE(ImgDirs):FIELD(Name,0,255,0)

~TABLE(ImgDirs):FIELD(Flags,1,0,0)

~TABLE(ImgDirs):FIELD(IsAutoDir,1,0,0)

~TABLE(ImgDirs):FIELD(DisplayOrder,1,0,0)

~TABLE(ImgDirs):FIELD(PreviewSize,1,0,0)

~TABLE(ImgDirs):FIELD(PreviewWidth,1,0,0)

~TABLE(ImgDirs):FIELD(PreviewHeight,1,0,0)

~TABLE(ImgDirs):FIELD(DispSpaceH,1,0,0)

~TABLE(ImgDirs):FIELD(DispSpaceV,1,0,0)

~TABLE(ImgDirs):FIELD(DispAlign,1,0,0)

~TABLE(ImgDirs):FIELD(SortedIDs,0,0,0)

~TABLE(ImgDirs):FIELD(SortedBy,0,255,0)

~TABLE(ImgDirs):FIELD(ParentID,1,0,1)

~TABLE(ImgDirs):FIELD(Name,0,255,1)

~TABLE(ImgDirs):FIELD(SavedSortedIDs,0,0,0)

~TABLE(ImgDirs):FIELD(ImgTitles,0,0,0)

~TABLE(ImgDirs):FIELD(Childs,1,0,0)

~TABLE(ImgDirs):FIELD(Objects,1,0,0)

~TABLE(ImgDirs):FIELD(Descriptors,0,0,0)

~TABLE(ImgDirs):FIELD(Marker,0,15,0)

~TABLE(ImgDirs):FIELD(fdir,0,0,1)

~TABLE(ImgDirs):INDEX(ParentID,Name,,)

TABLE(Img)

~TABLE(Img):FIELD(Guid,5,0,1)

~TABLE(Img):FIELD(OrigFile,0,255,1)

~TABLE(Img):FIELD(MediaID,1,0,0)

~TABLE(Img):FIELD(DirID,1,0,0)

~TABLE(Img):FIELD(Filter1,0,0,0)

~TABLE(Img):FIELD(LastFilter1,0,0,0)

~TABLE(Img):FIELD(Filter2,0,0,0)

~TABLE(Img):FIELD(StgFile,0,0,0)

~TABLE(Img):FIELD(Time,1,0,0)

~TABLE(Img):FIELD(FileSize,1,0,0)

~TABLE(Img):FIELD(XSize,1,0,0)

~TABLE(Img):FIELD(YSize,1,0,0)

~TABLE(Img):FIELD(XCrop,1,0,0)

~TABLE(Img):FIELD(YCrop,1,0,0)

~TABLE(Img):FIELD(MAXEntryID,1,0,0)

~TABLE(Img):FIELD(PrevEntryID,1,0,0)

~TABLE(Img):FIELD(IconFEntryID,1,0,0)

~TABLE(Img):FIELD(Flags,1,0,0)

~TABLE(Img):FIELD(CropMode,1,0,0)

~TABLE(Img):FIELD(Created,0,0,0)

~TABLE(Img):FIELD(Modified,0,0,0)

~TABLE(Img):FIELD(CopyMode,1,0,1)

~TABLE(Img):FIELD(CopySource,1,0,0)

~TABLE(Img):FIELD(LinkMode,1,0,1)

~TABLE(Img):FIELD(Created,0,20,0)

~TABLE(Img):FIELD(Modified,0,20,0)

~TABLE(Img):FIELD(External,1,0,0)

~TABLE(Img):FIELD(ArchiveDate,0,20,0)

~TABLE(Img):FIELD(ArchiveState,1,0,0)

~TABLE(Img):FIELD(ArchiveMedia,1,0,0)

~TABLE(Img):FIELD(OffloadState,1,0,0)

~TABLE(Img):FIELD(OffloadDate,0,20,0)

~TABLE(Img):FIELD(ExportState,1,0,0)

~TABLE(Img):FIELD(ProxyWidth,1,0,0)

~TABLE(Img):FIELD(ProxyHeight,1,0,0)

~TABLE(Img):FIELD(ProxyQuality,1,0,0)

~TABLE(Img):FIELD(DirID,1,0,1)

~TABLE(Img):FIELD(Time,1,0,1)

~TABLE(Img):FIELD(FileSize,1,0,1)

~TABLE(Img):FIELD(RawSettings,0,127,0)

~TABLE(Img):FIELD(System,1,0,1)

~TABLE(Img):INDEX(DirID,OrigFile,,)

~TABLE(Img):INDEX(LinkMode,DirID,,)

~TABLE(Img):INDEX(DirID,LinkMode,,)

TABLE(Variables)

~TABLE(Variables):FIELD(Name,0,255,1)

~TABLE(Variables):FIELD(Type,1,0,1)

~TABLE(Variables):FIELD(InTable,1,0,0)

~TABLE(Variables):FIELD(ReqLength,1,0,0)

~TABLE(Variables):FIELD(OrderInDspl,1,0,0)

~TABLE(Variables):FIELD(ReadOnly,1,0,0)

~TABLE(Variables):FIELD(Format,1,0,0)

~TABLE(Variables):FIELD(FormatString,0,0,0)

TABLE(ImgVars)

~TABLE(ImgVars):FIELD(ImageID,1,0,1)

~TABLE(ImgVars):FIELD(VarID,1,0,0)

~TABLE(ImgVars):FIELD(Cont,0,0,0)

TABLE(ImgEntry)

~TABLE(ImgEntry):FIELD(ImageID,1,0,1)

~TABLE(ImgEntry):FIELD(SizeX,1,0,0)

~TABLE(ImgEntry):FIELD(SizeY,1,0,0)

~TABLE(ImgEntry):FIELD(UseFilter,1,0,0)

~TABLE(ImgEntry):FIELD(OwnerType,1,0,0)

~TABLE(ImgEntry):FIELD(OwnerID,1,0,1)

~TABLE(ImgEntry):FIELD(OwnerNr,1,0,0)

~TABLE(ImgEntry):INDEX(ImageID,SizeX,SizeY,UseFilter)

TABLE(ImgCache)

~TABLE(ImgCache):FIELD(ImageID,1,0,1)

~TABLE(ImgCache):FIELD(SizeX,1,0,0)

~TABLE(ImgCache):FIELD(SizeY,1,0,0)

~TABLE(ImgCache):FIELD(UseFilter,1,0,0)

~TABLE(ImgCache):FIELD(FSizeX,1,0,0)

~TABLE(ImgCache):FIELD(FSizeY,1,0,0)

~TABLE(ImgCache):FIELD(Name,0,0,0)

~TABLE(ImgCache):FIELD(Status,1,0,0)

~TABLE(ImgCache):FIELD(VersionNr,1,0,0)

~TABLE(ImgCache):FIELD(SizeX,1,0,1)

~TABLE(ImgCache):FIELD(SizeY,1,0,1)

~TABLE(ImgCache):FIELD(Quality,1,0,0)

TABLE(Media)

~TABLE(Media):FIELD(FSRoot,0,0,0)

~TABLE(Media):FIELD(VolName,0,0,0)

~TABLE(Media):FIELD(Type,1,0,0)

~TABLE(Media):FIELD(SerNr,1,0,1)

~TABLE(Media):FIELD(Alias,0,0,0)

~TABLE(Media):FIELD(SearchPath,0,0,0)

~TABLE(Media):FIELD(Guid,5,0,1)

TABLE(FtpSetting)

~TABLE(FtpSetting):FIELD(Name,0,255,1)

~TABLE(FtpSetting):FIELD(Host,0,0,0)

~TABLE(FtpSetting):FIELD(Port,1,0,0)

~TABLE(FtpSetting):FIELD(User,0,0,0)

~TABLE(FtpSetting):FIELD(Password,0,0,0)

~TABLE(FtpSetting):FIELD(Proxy,0,0,0)

~TABLE(FtpSetting):FIELD(Passive,1,0,0)

~TABLE(FtpSetting):FIELD(RemoteDir,0,0,0)

~TABLE(FtpSetting):FIELD(LocalDir,0,0,0)

~TABLE(FtpSetting):FIELD(urlWWW,0,0,0)

~TABLE(FtpSetting):FIELD(StdDocName,0,0,0)

~TABLE(FtpSetting):FIELD(ProjID,1,0,1)

~TABLE(FtpSetting):FIELD(Threads,1,0,0)

~TABLE(FtpSetting):FIELD(LastGal,1,0,0)

TABLE(WindowPos)

~TABLE(WindowPos):FIELD(Name,0,255,0)

~TABLE(WindowPos):FIELD(lfd,1,0,0)

~TABLE(WindowPos):FIELD(XPos,1,0,0)

~TABLE(WindowPos):FIELD(YPos,1,0,0)

~TABLE(WindowPos):FIELD(XSize,1,0,0)

~TABLE(WindowPos):FIELD(YSize,1,0,0)

~TABLE(WindowPos):FIELD(Parms,0,0,0)

~TABLE(WindowPos):INDEX(Name,lfd,,)

TABLE(Project)

~TABLE(Project):FIELD(Guid,5,0,1)

~TABLE(Project):FIELD(Name,0,255,1)

~TABLE(Project):FIELD(StdDesID,1,0,1)

~TABLE(Project):FIELD(FtpID,1,0,0)

~TABLE(Project):FIELD(HomeID,1,0,0)

~TABLE(Project):FIELD(RootDirID,1,0,1)

~TABLE(Project):FIELD(DirID,1,0,1)

~TABLE(Project):FIELD(BdrSets,0,0,0)

~TABLE(Project):FIELD(LastGalID,1,0,0)

~TABLE(Project):FIELD(MainFtpID,1,0,0)

~TABLE(Project):FIELD(WebGalSettings,0,0,0)

TABLE(ShFolders)

~TABLE(ShFolders):FIELD(FtpID,1,0,0)

~TABLE(ShFolders):FIELD(DirName,0,255,0)

~TABLE(ShFolders):FIELD(SubDirNr,1,0,0)

~TABLE(ShFolders):FIELD(RefCnt,1,0,0)

~TABLE(ShFolders):INDEX(FtpID,DirName,RefCnt,)

~TABLE(ShFolders):INDEX(FtpID,DirName,-SubDirNr,)

TABLE(Keys)

~TABLE(Keys):FIELD(Name,0,255,1)

TABLE(Globals)

~TABLE(Globals):FIELD(KeyID,1,0,1)

~TABLE(Globals):FIELD(Data1,1,0,0)

~TABLE(Globals):FIELD(Data2,1,0,0)

~TABLE(Globals):FIELD(Data3,1,0,0)

~TABLE(Globals):FIELD(Data4,1,0,0)

~TABLE(Globals):FIELD(Data5,1,0,0)

~TABLE(Globals):FIELD(Text,0,255,0)

~TABLE(Globals):FIELD(Memo,0,0,0)

~TABLE(Globals):INDEX(KeyID,Data1,,)

~TABLE(Globals):INDEX(KeyID,Data2,,)

~TABLE(Globals):INDEX(KeyID,Data1,Data2,)

~TABLE(Globals):INDEX(KeyID,Text,Data1,)

TABLE(CrJobs)

~TABLE(CrJobs):FIELD(ImgID,1,0,1)

~TABLE(CrJobs):FIELD(ProcID,1,0,0)

TABLE(ImgVarsShadow)

~TABLE(ImgVarsShadow):FIELD(ImageID,1,0,0)

~TABLE(ImgVarsShadow):FIELD(VarID,1,0,0)

~TABLE(ImgVarsShadow):FIELD(Cont,0,0,0)

TABLE(ImgVarsFixed)

~TABLE(ImgVarsFixed):FIELD(ImageID,1,0,1)

~TABLE(ImgVarsFixed):FIELD(ConcatUserVars,0,0,0)

~TABLE(ImgVarsFixed):FIELD(ConcatAllVarsLen,1,0,1)

~TABLE(ImgVarsFixed):FIELD(ConcatITCVars,0,0,0)

~TABLE(ImgVarsFixed):FIELD(ConcatAllVars,0,0,0)

~TABLE(ImgVarsFixed):FIELD(ConcatUserIDs,0,0,0)

~TABLE(ImgVarsFixed):FIELD(VaDescription,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaDescription_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaHeader,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaHeader_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaName,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaName_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaFileName,0,64,0)

~TABLE(ImgVarsFixed):FIELD(VaFileName_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaAlternateText,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaAlternateText_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaCopyright,0,150,0)

~TABLE(ImgVarsFixed):FIELD(VaCopyright_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaDateTimeOriginal,0,25,0)

~TABLE(ImgVarsFixed):FIELD(VaDateTimeOriginal_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaNote,0,150,0)

~TABLE(ImgVarsFixed):FIELD(VaNote_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaSource,0,255,0)

~TABLE(ImgVarsFixed):FIELD(VaSource_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaFileSize,0,40,0)

~TABLE(ImgVarsFixed):FIELD(VaFileSize_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFMake,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFMake_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFModel,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFModel_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFOrientation,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFOrientation_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFExposureTime,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFExposureTime_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFFNumber,0,30,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFFNumber_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFExposureProgram,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFExposureProgram_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFISOSpeedRatings,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFISOSpeedRatings_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFDateTimeOriginal,0,30,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFDateTimeOriginal_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFCompressedBitsPerPixel,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFCompressedBitsPerPixel_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFShutterSpeedValue,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFShutterSpeedValue_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFApertureValue,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFApertureValue_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFExposureBiasValue,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFExposureBiasValue_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFMaxApertureValue,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFMaxApertureValue_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFSubjectDistance,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFSubjectDistance_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFMeteringMode,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFMeteringMode_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFLightSource,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFLightSource_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFFlash,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFFlash_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFFocalLength,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFFocalLength_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFUserComment,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFUserComment_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFPixelXDimension,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFPixelXDimension_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFPixelYDimension,0,50,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFPixelYDimension_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaDateTimeOriginal,0,25,1)

~TABLE(ImgVarsFixed):FIELD(VaImageCropSizeX,0,11,0)

~TABLE(ImgVarsFixed):FIELD(VaImageCropSizeX_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaImageCropSizeY,0,11,0)

~TABLE(ImgVarsFixed):FIELD(VaImageCropSizeY_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaRating,0,5,0)

~TABLE(ImgVarsFixed):FIELD(VaRating_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaImageId,0,16,0)

~TABLE(ImgVarsFixed):FIELD(VaImageId_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaResolutionDPI,0,11,0)

~TABLE(ImgVarsFixed):FIELD(VaResolutionDPI_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaMarkedfor,0,255,1)

~TABLE(ImgVarsFixed):FIELD(VaMarkedfor_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaXP_Title,0,255,0)

~TABLE(ImgVarsFixed):FIELD(VaXP_Title_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaXP_Comments,0,255,0)

~TABLE(ImgVarsFixed):FIELD(VaXP_Comments_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaXP_Author,0,255,0)

~TABLE(ImgVarsFixed):FIELD(VaXP_Author_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaXP_Keywords,0,255,0)

~TABLE(ImgVarsFixed):FIELD(VaXP_Keywords_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaXP_Topic,0,255,0)

~TABLE(ImgVarsFixed):FIELD(VaXP_Topic_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFTitle,0,32,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFTitle_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFArtist,0,64,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFArtist_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFCopyright,0,128,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFCopyright_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFDateTimeOriginal,0,24,1)

~TABLE(ImgVarsFixed):FIELD(VaEXIFDateTimeModified,0,24,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFDateTimeModified_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFMake,0,32,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFModel,0,32,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFOrientation,0,38,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFFlash,0,36,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFISOSpeedRatings,0,10,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFExposureProgram,0,42,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFExposureTime,0,24,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFFNumber,0,12,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFShutterSpeedValue,0,10,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFApertureValue,0,10,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFExposureBiasValue,0,10,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFMaxApertureValue,0,10,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFSubjectDistance,0,16,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFLightSource,0,38,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFFocalLength,0,55,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFFocalPlaneXResolution,0,55,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFFocalPlaneXResolution_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFFocalplaneUnits,0,55,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFFocalplaneUnits_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFMeteringMode,0,38,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFCompressedBitsPerPixel,0,46,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFPixelXDimension,0,11,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFPixelYDimension,0,11,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFResX,0,40,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFResX_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFResY,0,40,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFResY_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFFirmware,0,128,0)

~TABLE(ImgVarsFixed):FIELD(VaEXIFFirmware_Len,1,0,0)

~TABLE(ImgVarsFixed):FIELD(VaHiddenKeywords,0,255,0)

~TABLE(ImgVarsFixed):FIELD(VaHiddenKeywords_Len,1,0,0)

TABLE(ImgVarsITC)

~TABLE(ImgVarsITC):FIELD(ImageID,1,0,1)

~TABLE(ImgVarsITC):FIELD(VaITCSlug,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCSlug_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCByLine,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCByLine_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCByTitle,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCByTitle_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCCaption,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCCaption_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCCaptionWriter,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCCaptionWriter_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCCopyrightNotice,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCCopyrightNotice_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCKeywords,0,255,0)

~TABLE(ImgVarsITC):FIELD(VaITCKeywords_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCCategory,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCCategory_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCSupCat,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCSupCat_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCFormattedDate,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCFormattedDate_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCCreationDate,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCCreationDate_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCCity,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCCity_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCState,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCState_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCCountry,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCCountry_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCCredit,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCCredit_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCPhotoSource,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCPhotoSource_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCHeadline,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCHeadline_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCSpecialInstructions,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCSpecialInstructions_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCTransRef,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCTransRef_Len,1,0,0)

~TABLE(ImgVarsITC):FIELD(VaITCUrgency,0,50,0)

~TABLE(ImgVarsITC):FIELD(VaITCUrgency_Len,1,0,0)

TABLE(FileMonitor)

~TABLE(FileMonitor):FIELD(mTime,1,0,0)

~TABLE(FileMonitor):FIELD(Data,1,0,0)

~TABLE(FileMonitor):FIELD(File,0,0,0)

TABLE(VariableGroup)

~TABLE(VariableGroup):FIELD(GrpName,0,255,1)

~TABLE(VariableGroup):FIELD(Variables,0,0,0)

TABLE(TagDirs)

~TABLE(TagDirs):FIELD(ParentID,1,0,0)

~TABLE(TagDirs):FIELD(Name,0,255,0)

~TABLE(TagDirs):INDEX(ParentID,Name,,)

TABLE(Tags)

~TABLE(Tags):FIELD(TagDirID,1,0,0)

~TABLE(Tags):FIELD(TagName,0,255,0)

~TABLE(Tags):FIELD(TagIcon,1,0,1)

~TABLE(Tags):FIELD(TagVarID,1,0,0)

~TABLE(Tags):FIELD(TagCopyToIPTC,1,0,0)

~TABLE(Tags):INDEX(TagDirID,TagName,,)

TABLE(ReplacePath)

~TABLE(ReplacePath):FIELD(OldPath,0,0,1)

~TABLE(ReplacePath):FIELD(NewPath,0,0,0)
)STRUCT";

// Hands the description to the platform's resource table under the type and name by which it is
// looked up. The array has static storage, so the pointer stays valid for the whole run of the
// program. The raw string begins right after its opening parenthesis, so the data starts with
// TABLE(GalDirs) and no blank line. Everything up to the closing delimiter is data, and a C++
// comment placed in there would become part of the description.
bool RegisterBuiltInStructure() {
    // The length comes from strlen and so leaves out the terminating zero; sizeof would count it
    // and add a stray zero byte to the end of the resource. It also means that the text may not
    // contain a zero character, since the resource would end there.
    platform::RegisterResource(nullptr, "STRUCT", "ZIDU_STRUCT", kBuiltInStructure, std::strlen(kBuiltInStructure));
    // The constant result exists only so that the call can initialize a static variable; it says
    // nothing about whether the registration worked.
    return true;
}

}  // namespace

// Call this before the structure resource is looked up. It may be called from several places and
// any number of times, because only the first completed call registers the text and later ones
// find the static already set. Registration on demand also avoids depending on the order in which
// static objects of different source files are initialized.
void EnsureBuiltInStructureResource() {
    // The language runs the initializer of a local static once, when control first reaches it, and
    // makes other threads arriving meanwhile wait until it is done. If the initializer throws, the
    // variable counts as not initialized and the next call tries again. The value itself is not
    // used, and the cast to void below keeps the compiler from warning about that.
    static const bool registered = RegisterBuiltInStructure();
    (void)registered;
}
